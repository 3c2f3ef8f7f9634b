#!/usr/bin/python3
"""The stationary vector of a chain read from an edge list, as a user would
script it with SciPy: power iteration for a fast-mixing random chain, a sparse
solve with one state pinned for the grid walk and the birth-death chain.

    scipy_stationary.py FAMILY STATES EDGES.csv OUT.json
"""
import json
import sys

import numpy as np
import scipy.sparse as sp
import scipy.sparse.linalg as sla


def main():
    family, n, edges, out = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
    data = np.loadtxt(edges, delimiter=",", skiprows=1,
                      dtype=[("f", np.int64), ("t", np.int64), ("p", np.float64)])
    w = sp.csr_matrix((data["p"], (data["f"], data["t"])), shape=(n, n))
    leave = np.asarray(w.sum(axis=1)).ravel()
    if family == "random":
        # x <- x P, P = W + diag(1 - leave), until the steps stop moving.
        pt = (w + sp.diags(1.0 - leave)).T.tocsr()
        x = np.full(n, 1.0 / n)
        for _ in range(10000):
            y = pt @ x
            y /= y.sum()
            done = np.abs(y - x).sum() < 1e-13
            x = y
            if done:
                break
    else:
        # pi (P - I) = 0: (W^T - diag(leave)) pi = 0 with the likeliest state
        # (the last of the grid, the first of the line) pinned at 1.
        a = (w.T - sp.diags(leave)).tocsc()
        pin = n - 1 if family == "grid" else 0
        keep = np.r_[0:pin, pin + 1:n]
        b = -a[:, pin].toarray().ravel()[keep]
        x = np.empty(n)
        x[keep] = sla.spsolve(a[keep][:, keep].tocsc(), b)
        x[pin] = 1.0
        x /= x.sum()
    with open(out, "w") as f:
        json.dump(x.tolist(), f)


main()
