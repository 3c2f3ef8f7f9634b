#pragma once

#include <cstdint>
#include <vector>

#include "markov_chain.h"

class RunControl;

// Measures of one closed class that take its matrix dense: O(n^2) memory
// and O(n^3) time in its n states, so only for classes of some thousands of
// states. Every value comes with a bound on its error that does not rest on
// a residual alone.

// The mean first-passage times within the closed class `states` (ascending)
// whose stationary distribution is about `pi` (in the order of `states`;
// its accuracy only speeds the solve up): column-major, n by n, entry (i, j)
// the expected number of steps from the i-th state to the j-th, the diagonal
// left 0. `columnBound` receives per column a bound on the error of its
// entries relative to each, NaN when there is none below 1/2. `local` is
// scratch space with one entry per state, all -1 on entry and on return.
std::vector<double> DensePassageTimes(const MarkovChain& chain, const std::vector<int32_t>& states,
                                      const std::vector<double>& pi, std::vector<int32_t>& local,
                                      RunControl& run, std::vector<double>* columnBound);

// The second largest modulus of the eigenvalues of the reversible,
// aperiodic closed class `states`, and a bound on its absolute error (NaN
// when none could be had); from the matrix D^1/2 P D^-1/2, D = diag(pi) up
// to a factor as detailed balance gives it, whose eigenvalues are those of
// P and which is symmetric up to a part that is measured and counted in the
// bound.
struct SecondEigenvalue {
  double modulus = 0.0;
  double bound = 0.0;
};
SecondEigenvalue ReversibleSecondEigenvalue(const MarkovChain& chain,
                                            const std::vector<int32_t>& states,
                                            std::vector<int32_t>& local, RunControl& run);
