/* A stand-in for MATLAB's MEX header (see matrix.h here): our own
   declarations of the documented mex* functions. Not MATLAB's header. */
#ifndef SNP_STAND_IN_MEX_H
#define SNP_STAND_IN_MEX_H

#include "matrix.h"

#ifdef __cplusplus
extern "C" {
#endif

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

void mexErrMsgTxt(const char* msg);
void mexErrMsgIdAndTxt(const char* id, const char* fmt, ...);
void mexWarnMsgTxt(const char* msg);
void mexWarnMsgIdAndTxt(const char* id, const char* fmt, ...);
int mexPrintf(const char* fmt, ...);

/* Written as a careless vendor header might be, so that a build which
   applies its own warnings-as-errors to this folder fails: the project's
   build must take it as a system header. */
static inline int mexStandInUnused(int unused_argument) { return 0; }

#ifdef __cplusplus
}
#endif

#endif
