#pragma once

#include <cstdint>

class CNetwork;

// Moves probability along the arcs for `steps` steps from the initial
// distribution, leaving every node's probability and mean arrival time.
// Writes only m_index, m_prob and m_time of the nodes.
void Propagate(CNetwork& network, int32_t steps);
