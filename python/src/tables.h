// The failure tables of the modules, shared with the Octave modules.
#pragma once

#include "modules/allele_cost.h"
#include "modules/allele_slope.h"
#include "modules/bed_info.h"
#include "modules/bed_slice.h"
#include "modules/bits_slice.h"
#include "modules/hmm_decode.h"
#include "modules/hmm_smooth.h"
#include "modules/lse_combine.h"
#include "modules/text_dump.h"
#include "modules/text_slice.h"
#include "modules/text_to_bits.h"
#include "modules/vcf_slice.h"
