%VCF_SLICE  placeholder
