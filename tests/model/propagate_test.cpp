#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "network.h"
#include "propagate.h"

namespace {

std::string G(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

NodeHandle Add(CNetwork& net, int kind, const char* name = "") {
  CNetNode n;
  n.m_kind = kind;
  n.m_name = name;
  return net.AddNode(n);
}

void Link(CNetwork& net, NodeHandle a, NodeHandle b, double p) {
  CNetArc arc;
  arc.m_prob = p;
  net.AddArc(arc, a, b);
}

TEST(Propagate, InitialStateLeaksHalfEachStep) {
  for (auto [steps, pa, ta, pb, tb] :
       {std::tuple{1, "0.5", "-0.5", "0.5", "1"}, std::tuple{2, "0.25", "-1", "0.75", "1.33333"}}) {
    CNetwork net;
    NodeHandle a = Add(net, NODE_INITIAL), b = Add(net, NODE_STATE);
    Link(net, a, b, 0.5);
    Propagate(net, steps);
    EXPECT_EQ(G(a->m_node.m_prob), pa) << steps;
    EXPECT_EQ(G(a->m_node.m_time), ta) << steps;
    EXPECT_EQ(G(b->m_node.m_prob), pb) << steps;
    EXPECT_EQ(G(b->m_node.m_time), tb) << steps;
  }
}

TEST(Propagate, ThousandStepsGivesExactArrivalTime) {
  CNetwork net;
  NodeHandle a = Add(net, NODE_INITIAL), b = Add(net, NODE_STATE);
  Link(net, a, b, 0.5);
  Propagate(net, 1000);
  EXPECT_EQ(G(b->m_node.m_prob), "1");
  EXPECT_EQ(G(b->m_node.m_time), "2");
  EXPECT_EQ(G(a->m_node.m_prob), "9.33264e-302");
  EXPECT_LT(a->m_node.m_time, 0.0);
}

}  // namespace
