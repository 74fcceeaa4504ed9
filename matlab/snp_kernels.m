%SNP_KERNELS  Native kernels for SNP genotype data, for Octave and MATLAB.
%
% Log domain
%   lse_combine   - Log-sum-exp kept in the natural-log domain.
%
% Genotype likelihood
%   allele_cost   - Negative log-likelihood of genotypes, logistic allele model.
%   allele_slope  - Exact gradient and Hessian of ALLELE_COST over locations.
%
% Hidden Markov models
%   hmm_smooth    - Log-domain forward-backward: posterior state probabilities.
%   hmm_decode    - Viterbi: most probable state path of a hidden Markov model.
%
% Matrix files
%   text_slice    - Chosen rows and columns of a numeric text matrix file.
%   text_to_bits  - Read a 0/1 text matrix file into a packed uint8 matrix.
%   bits_slice    - Chosen rows and columns of a bit-packed matrix, as 0/1 bytes.
%   text_dump     - Write a numeric matrix as a text matrix file, one C format.
%
% Genotype files
%   bed_info      - Sample and SNP counts of a PLINK .bed genotype file.
%   bed_slice     - Chosen samples and SNPs of a PLINK .bed file as allele counts.
%   vcf_slice     - Samples and records of a VCF or BCF file as allele counts.
%
% Written in the host language (m-files beside the modules)
%   place_individual    - Place one individual on the map from its genotypes.
%   place_individuals   - Place every row of a genotype matrix on the map.
%   hmm_path            - Most probable state path of a standard discrete HMM (Viterbi).
%   hmm_posterior       - Posterior state probabilities of a standard discrete HMM.
%   hmm_standard_inputs - A standard discrete HMM as inputs of the HMM modules.
%
% Every call: help <name> for its calling forms, errors and examples;
% demo <name> runs a short demonstration, test <name> its tests.
% Row indices of TEXT_SLICE are line numbers ('#' lines count); rows of
% TEXT_TO_BITS are data rows ('#' lines skipped).
