// The nine entry points as built against the stand-in host.
#pragma once

#include "host/stand_in/harness.h"

extern "C" {
void mex_lse_combine(int, mxArray*[], int, const mxArray*[]);
void mex_allele_cost(int, mxArray*[], int, const mxArray*[]);
void mex_allele_slope(int, mxArray*[], int, const mxArray*[]);
void mex_hmm_smooth(int, mxArray*[], int, const mxArray*[]);
void mex_hmm_decode(int, mxArray*[], int, const mxArray*[]);
void mex_text_slice(int, mxArray*[], int, const mxArray*[]);
void mex_text_to_bits(int, mxArray*[], int, const mxArray*[]);
void mex_bits_slice(int, mxArray*[], int, const mxArray*[]);
void mex_text_dump(int, mxArray*[], int, const mxArray*[]);
}
