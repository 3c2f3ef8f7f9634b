#pragma once

#include <cstdint>
#include <vector>

#include "chain_graph.h"
#include "markov_chain.h"

class RunControl;

// The linear algebra of the analysis, on Eigen. The method is chosen for the
// problem: an iterative method first, watched for how fast it converges, and
// a sparse LU factorisation (COLAMD ordering) where it would take too long,
// as on a long birth-death chain or a grid walk. Small problems go straight
// to the factorisation.

// The stationary distribution of the closed class made of `states`
// (ascending) with period `period`: sums to 1, in the order of `states`.
// `local` is scratch space with one entry per state, all -1 on entry and on
// return. `backwardError` receives the normwise backward error of the result.
std::vector<double> StationaryDistribution(const MarkovChain& chain,
                                           const std::vector<int32_t>& states, int32_t period,
                                           std::vector<int32_t>& local, RunControl& run,
                                           double* backwardError);

// Solves (I - P_UU) X = B for the set U of states (non-zero in `inU`), from
// which every path leaves U with probability 1, and `columns` right-hand
// sides. `x` holds B on entry and X on return, row-major, one row per state of
// U in ascending order. `backwardError` receives the largest normwise
// backward error of the systems solved.
void SolveLeavingSet(const MarkovChain& chain, const std::vector<uint8_t>& inU, int32_t columns,
                     std::vector<double>& x, RunControl& run, double* backwardError);
