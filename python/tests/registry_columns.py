"""The modules of calls/registry.txt as the Python tests need them: the
calls that take nargout, the default output count, and the inputs read as
double arrays (which the Python form converts)."""
from conftest import REPO


def read_registry():
    """{name: (takes_nargout, outputs, double_slots)} in the registry's order."""
    modules = {}
    for line in (REPO / "calls" / "registry.txt").read_text().splitlines():
        words = line.split()
        if not words or words[0].startswith("#"):
            continue
        name, _, _, outputs, doubles = words[:5]
        modules[name] = (outputs.startswith("nargout="), int(outputs.split("=")[-1]),
                         set() if doubles == "-" else set(doubles.split(",")))
    return modules


REGISTRY = read_registry()
TAKES_NARGOUT = {name for name, (nargout, _, _) in REGISTRY.items() if nargout}
DOUBLE_SLOTS = {name: slots for name, (_, _, slots) in REGISTRY.items()}
