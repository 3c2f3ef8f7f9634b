#pragma once

// Dense long-double computations that the analysis tests hold its answers
// to: they share no code with the analysis and take no shortcut of its.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "chain_builder.h"
#include "markov_chain.h"

namespace dense {

using Vector = std::vector<long double>;
using Matrix = std::vector<Vector>;

inline Matrix Identity(size_t n) {
  Matrix m(n, Vector(n, 0));
  for (size_t i = 0; i < n; ++i) m[i][i] = 1;
  return m;
}

// The inverse of `a` by Gauss-Jordan elimination with partial pivoting.
inline Matrix Inverse(Matrix a) {
  const size_t n = a.size();
  Matrix inv = Identity(n);
  for (size_t k = 0; k < n; ++k) {
    size_t pivot = k;
    for (size_t i = k + 1; i < n; ++i)
      if (std::abs(a[i][k]) > std::abs(a[pivot][k])) pivot = i;
    std::swap(a[k], a[pivot]);
    std::swap(inv[k], inv[pivot]);
    const long double d = a[k][k];
    for (size_t j = 0; j < n; ++j) {
      a[k][j] /= d;
      inv[k][j] /= d;
    }
    for (size_t i = 0; i < n; ++i) {
      if (i == k || a[i][k] == 0) continue;
      const long double f = a[i][k];
      for (size_t j = 0; j < n; ++j) {
        a[i][j] -= f * a[k][j];
        inv[i][j] -= f * inv[k][j];
      }
    }
  }
  return inv;
}

inline Vector Multiply(const Matrix& a, const Vector& x) {
  Vector y(a.size(), 0);
  for (size_t i = 0; i < a.size(); ++i)
    for (size_t j = 0; j < x.size(); ++j) y[i] += a[i][j] * x[j];
  return y;
}

// A chain as a test knows it: a dense matrix (P_ii included) and the
// network that describes it. A network holds one arc per ordered pair: a
// second one is not added.
struct Chain {
  NetBuilder b;
  Matrix p;
  explicit Chain(int n) : p(static_cast<size_t>(n), Vector(static_cast<size_t>(n), 0)) {
    b.States(n);
  }
  size_t Size() const { return p.size(); }
  void Arc(int i, int j, double prob) {
    if (p[static_cast<size_t>(i)][static_cast<size_t>(j)] != 0) return;
    b.Arc(i, j, prob);
    p[static_cast<size_t>(i)][static_cast<size_t>(j)] += prob;
  }
  // What the arcs leave behind stays: 1 less their sum as the chain adds
  // them up in doubles, so that the reference has the chain's P_ii.
  void Close() {
    const MarkovChain chain = ExtractChain(b.Net());
    for (size_t i = 0; i < p.size(); ++i)
      p[i][i] = 1 - static_cast<long double>(chain.DiagonalOfIMinusP(static_cast<int32_t>(i)));
  }
};

// The matrix of `p` over the states `rows` by `columns`.
inline Matrix Block(const Matrix& p, const std::vector<int>& rows,
                    const std::vector<int>& columns) {
  Matrix m(rows.size(), Vector(columns.size(), 0));
  for (size_t i = 0; i < rows.size(); ++i)
    for (size_t j = 0; j < columns.size(); ++j)
      m[i][j] = p[static_cast<size_t>(rows[i])][static_cast<size_t>(columns[j])];
  return m;
}

// The stationary distribution of the closed class `cls`: pi (I - P + 1 1^T)
// = 1^T, solved through the inverse.
inline Vector Stationary(const Matrix& p, const std::vector<int>& cls) {
  const size_t m = cls.size();
  Matrix a = Block(p, cls, cls);
  for (size_t i = 0; i < m; ++i)
    for (size_t j = 0; j < m; ++j) a[i][j] = (i == j ? 1 : 0) - a[i][j] + 1;
  const Matrix inv = Inverse(a);
  Vector pi(m, 0);
  for (size_t j = 0; j < m; ++j)
    for (size_t i = 0; i < m; ++i) pi[j] += inv[i][j];
  return pi;
}

}  // namespace dense
