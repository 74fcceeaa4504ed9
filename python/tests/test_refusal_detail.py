"""A refusal says more than its fixed message: err.detail names the input
(its position, or the field of a struct input), what the call expects there
and what it was given; the fixed message and identifier stay as they are."""
import numpy as np
import pytest

import snp_kernels as sk
import snp_kernels.octave  # noqa: F401  (the Octave forms: 1-based, Octave shapes)

P1 = dict(nSnp=1, nDim=1, nPaternal=1, nMaternal=1, isSame=0)
C1 = dict(A=1, B=0)
EM = np.ones((2, 3))
ST = np.ones((2, 4))
EV = np.ones((2, 2))

# call, identifier, fixed message, pieces the detail holds
CASES = [
    (lambda: sk.octave.allele_cost([0, 0], np.array([1 + 1j]), C1, 1, P1), "allele_cost:notFeasible",
     "Input is not feasible", ["input 2", "whole numbers", "complex128 array of shape (1,)"]),
    (lambda: sk.octave.allele_cost([0, 0], 1, dict(A=1), 1, P1), "allele_cost:notFeasible",
     "Input is not feasible", ["input 3", "fields A and B", "dict"]),
    (lambda: sk.octave.allele_cost([0, 0], 1, C1, 1, dict(P1, nDim=2.0**40)), "allele_cost:notFeasible",
     "Input is not feasible", ["field nDim of input 5", "32-bit integer", "1099511627776.0"]),
    (lambda: sk.octave.allele_cost([0, 0], [1, 1], C1, 1, P1), "allele_cost:notFeasible",
     "Input is not feasible", ["the inputs", "nSnp genotypes"]),
    (lambda: sk.octave.allele_slope([0, 0], [3], C1, 1, P1), "allele_slope:wrongGenotype",
     "Wrong genotype value", ["input 2", "0, 1 or 2"]),
    (lambda: sk.octave.allele_cost([0, 0], 1, C1, 1, {}), "allele_cost:missingParamFields",
     "Missing Fields in Param", ["input 5", "nSnp, nDim"]),
    (lambda: sk.octave.hmm_decode(EM, ST, EV, 2, 2**40), "hmm_decode:outOfRange",
     "Inputs 4 to 6 must lie in the signed 32-bit range", ["input 5", "signed 32-bit", "int 1099511627776"]),
    (lambda: sk.octave.hmm_smooth(EM, ST, np.ones((3, 2)), 2, 3), "hmm_smooth:dimensionMismatch",
     "Input parameter dimension mismatch.", ["the inputs", "(T-1) x K"]),
    (lambda: sk.octave.hmm_smooth("x", ST, EV, 2, 3), "hmm_smooth:notRealDouble",
     "Inputs 1 to 3 must be real double matrices", ["input 1", "real double matrix", "str"]),
    (lambda: sk.octave.lse_combine("ab"), "lse_combine:notRealDouble",
     "Inputs must be real double arrays", ["input 1", "real double array", "str"]),
    (lambda: sk.octave.bits_slice(np.zeros((1, 1), np.uint8), 1, "a"), "bits_slice:notRealDouble",
     "Index is not a real double array", ["input 3", "whole numbers", "str"]),
    (lambda: sk.octave.text_dump(np.ones((1, 1)), 3, "%g"), "text_dump:fileNameNotChar",
     "file name is not a character array", ["input 2", "character array", "int 3"]),
    (lambda: sk.octave.text_dump(np.ones((1, 1)), "f.txt", "%g\0"), "text_dump:formatNul",
     "format contains a NUL character", ["input 3", "without a NUL"]),
]


@pytest.mark.parametrize("call, identifier, message, pieces", CASES)
def test_refusal_detail(call, identifier, message, pieces):
    with pytest.raises(sk.errors.ArgumentError) as caught:
        call()
    err = caught.value
    assert err.identifier == identifier
    assert str(err).rstrip("\n") == message
    for piece in pieces:
        assert piece in err.detail, (piece, err.detail)


def test_faults_of_files_carry_no_detail(tmp_path):
    with pytest.raises(sk.errors.FileError) as caught:
        sk.octave.text_slice(str(tmp_path / "missing.txt"), 1, 1)
    assert caught.value.detail is None
