// libmex of the stand-in MATLAB. The stand-in host keeps the mex* calls
// beside the mx* ones, in libmx; this library exists so that a module links
// against the same three libraries as under MATLAB's mex.
extern "C" int snp_stand_in_libmex(void) { return 1; }
