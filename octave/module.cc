// The Octave-native entry point of one module, built once per module with
// -DSNP_MODULE=<name>: its contract is calls/<name>.h, its help text the
// generated module_help.h (the comments of its help file, as Octave shows
// them for the MEX form).
#include "octave/entry.h"

#define SNP_TEXT_OF(x) #x
#define SNP_TEXT(x) SNP_TEXT_OF(x)
#include SNP_TEXT(calls/SNP_MODULE.h)

#include <octave/defun-dld.h>

static const char kHelp[] =
#include "module_help.h"
    ;

// Octave's headers leave the installer's visibility to the default, which
// this build hides; the export list keeps the installer G<name> alone.
#pragma GCC visibility push(default)
DEFUN_DLD(SNP_MODULE, args, nargout, kHelp) {
    return snp::octave_host::run_call<snp::calls::SNP_MODULE>(args, nargout);
}
#pragma GCC visibility pop
