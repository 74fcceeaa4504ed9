%BED_SLICE  placeholder
