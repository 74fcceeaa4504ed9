// The modules' entry points as the MATLAB-shaped build made them, under the
// names the C++ tests call (mex_<name>): each <name>.mexa64 of the build's
// folder (or of $SNP_MATLAB_MEX_DIR) opened with dlopen, as MATLAB opens it, before main.
// As MATLAB does on load, the API version query is asked first; a module
// without it, or built for another API than the interleaved one, stops the
// test binary.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "mex/stand_in/harness.h"

namespace {

using version_query = void (*)(unsigned int*, unsigned int*);

[[noreturn]] void give_up(const std::string& what) {
    std::fprintf(stderr, "MATLAB-shaped module load: %s\n", what.c_str());
    std::exit(2);
}

stand_in::Entry load(const char* name) {
    const char* dir = std::getenv("SNP_MATLAB_MEX_DIR");
    if (!dir) dir = SNP_MATLAB_MEX_DIR;  // the build's own folder
    const std::string path = std::string(dir) + "/" + name + ".mexa64";
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) give_up(dlerror());
    auto version = reinterpret_cast<version_query>(dlsym(handle, "mexfilerequiredapiversion"));
    if (!version) give_up(path + " does not export mexfilerequiredapiversion");
    unsigned int release = 0, api = 0;
    version(&release, &api);
    if (api != 1) give_up(path + " is not built for the interleaved complex API");
    auto entry = reinterpret_cast<stand_in::Entry>(dlsym(handle, "mexFunction"));
    if (!entry) give_up(path + " does not export mexFunction");
    return entry;
}

}  // namespace

#define SNP_MODULE(name)                                                          \
    namespace {                                                                   \
    const stand_in::Entry loaded_##name = load(#name);                            \
    }                                                                             \
    extern "C" void mex_##name(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) { \
        loaded_##name(nlhs, plhs, nrhs, prhs);                                    \
    }
#include "snp_module_list.h"
#undef SNP_MODULE
