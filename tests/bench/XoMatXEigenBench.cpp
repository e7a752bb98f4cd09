// Variable-size xo solvers against Eigen 3 on the same systems: LU (partial
// pivoting), Cholesky and SVD, each a factorisation plus one solve, at sizes
// 6, 16 and 64. Both sides reuse their work storage across iterations.
#include <benchmark/benchmark.h>

#include <Eigen/Dense>
#include <Eigen/SVD>
#include <algorithm>
#include <map>
#include <random>
#include <vector>

#include "xo/xoMatX.h"
#include "xo/xoMath.h"

using namespace vesk;

namespace {

// Solves cached random systems through xo and Eigen, and reports the worst residual as a counter
// so that speed can be read beside accuracy. A benchmark picks the kind of system and the solver;
// RunXo or RunEigen gets the inputs from Get, times a factorisation and solve per iteration, then
// solves each system again, untimed, for Residual. The count must be a power of two, since the
// loops wrap with a mask: 8 & 7 gives 0.
constexpr int kCount = 8;  // distinct systems per size, cycled

struct Inputs {
    std::vector<xoMatX> xo;
    std::vector<Eigen::MatrixXf> eigen;
    xoVecX b;
    Eigen::VectorXf eb;
};

// General (diagonally weighted) or symmetric positive definite systems.
const Inputs &Get(int n, bool spd) {
    // Keyed by size and kind, so both libraries get the same systems. Map entries don't move when
    // others are inserted, which keeps the returned references valid.
    static std::map<std::pair<int, bool>, Inputs> cache;
    auto found = cache.find({n, spd});
    if (found != cache.end()) return found->second;
    xoMath::Init();
    Inputs &in = cache[{n, spd}];
    // Gives each key its own repeatable seed: size 6 uses 12 for general systems and 13 for
    // positive definite ones.
    std::mt19937 rng(static_cast<unsigned>(n * 2 + spd));
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    for (int k = 0; k < kCount; k++) {
        Eigen::MatrixXf a(n, n);
        for (int r = 0; r < n; r++)
            for (int c = 0; c < n; c++) a(r, c) = d(rng) + (r == c ? 2.0f : 0.0f);
        // A matrix times its transpose has no negative eigenvalues; adding n to the diagonal lifts
        // them to about n or more, which Cholesky needs. The eval() finishes the product before a
        // is overwritten.
        if (spd) a = (a * a.transpose()).eval() + Eigen::MatrixXf::Identity(n, n) * static_cast<float>(n);
        xoMatX m(n, n);
        for (int r = 0; r < n; r++)
            for (int c = 0; c < n; c++) m[r][c] = a(r, c);
        in.eigen.push_back(a);
        in.xo.push_back(m);
    }
    in.b.Resize(n);
    in.eb.resize(n);
    // One right-hand side serves all the systems of this key, with equal values on both sides.
    for (int i = 0; i < n; i++) in.eb(i) = in.b[i] = d(rng);
    return in;
}

// Largest |A x - b| over the inputs, shown beside the times.
template <typename Solve>
double Residual(const Inputs &in, Solve &&solve) {
    double worst = 0.0;
    for (int k = 0; k < kCount; k++) {
        const Eigen::VectorXf x = solve(k);
        // Both libraries are measured against the Eigen copy of the matrix, so their residuals are
        // comparable.
        worst = std::max(worst, static_cast<double>((in.eigen[k] * x - in.eb).cwiseAbs().maxCoeff()));
    }
    return worst;
}

Eigen::VectorXf ToEigen(const xoVecX &x) {
    Eigen::VectorXf v(x.GetSize());
    for (int i = 0; i < x.GetSize(); i++) v(i) = x[i];
    return v;
}

// One xo factorisation and solve per iteration on reused storage.
struct XoWork {
    // The solvers factor m in place; w and V are used by the SVD alone, index by LU alone.
    xoMatX m, V;
    xoVecX x, w;
    std::vector<int> index;
    explicit XoWork(int n) : m(n, n), V(n, n), x(n), w(n), index(n) {}
};

using XoSolve = void (*)(XoWork &work, const xoVecX &b);

void XoLU(XoWork &k, const xoVecX &b) {
    // The pivot order written to index here must reach the solve unchanged, along with the factors
    // left in m.
    k.m.LU_Factor(k.index.data());
    k.m.LU_Solve(k.x, b, k.index.data());
}

void XoCholesky(XoWork &k, const xoVecX &b) {
    k.m.Cholesky_Factor();
    k.m.Cholesky_Solve(k.x, b);
}

void XoSVD(XoWork &k, const xoVecX &b) {
    k.m.SVD_Factor(k.w, k.V);
    k.m.SVD_Solve(k.x, b, k.w, k.V);
}

void RunXo(benchmark::State &state, bool spd, XoSolve solve) {
    const int n = static_cast<int>(state.range(0));
    const Inputs &in = Get(n, spd);
    XoWork work(n);
    int k = 0;
    for (auto _ : state) {
        // Restores an unfactored matrix, since the previous solve left its factors in m. This copy
        // is part of the measured time.
        work.m = in.xo[k++ & (kCount - 1)];
        solve(work, in.b);
        benchmark::DoNotOptimize(work.x.ToFloatPtr());
        benchmark::ClobberMemory();
    }
    // Runs after the timed loop, reusing the same work storage; ToEigen copies x out before the
    // next solve overwrites it.
    state.counters["residual"] = Residual(in, [&](int i) {
        work.m = in.xo[i];
        solve(work, in.b);
        return ToEigen(work.x);
    });
}

// The same through an Eigen decomposition object kept across iterations.
template <typename Decomposition>
void RunEigen(benchmark::State &state, bool spd, Decomposition &&decomposition) {
    const int n = static_cast<int>(state.range(0));
    const Inputs &in = Get(n, spd);
    Eigen::VectorXf x(n);
    int k = 0;
    for (auto _ : state) {
        decomposition.compute(in.eigen[k++ & (kCount - 1)]);
        // noalias() lets Eigen write straight into x without a temporary, valid because x doesn't
        // appear on the right.
        x.noalias() = decomposition.solve(in.eb);
        benchmark::DoNotOptimize(x.data());
        benchmark::ClobberMemory();
    }
    state.counters["residual"] = Residual(in, [&](int i) {
        decomposition.compute(in.eigen[i]);
        // Eigen's solve returns a lazy expression tied to the decomposition; building a vector
        // here evaluates it before the next compute replaces the factors.
        return Eigen::VectorXf(decomposition.solve(in.eb));
    });
}

// The solve needs both U and V, which Eigen computes only on request. For these square systems the
// thin forms are full size.
constexpr unsigned kThin = Eigen::ComputeThinU | Eigen::ComputeThinV;

void BM_XoMatX_LU_Solve(benchmark::State &state) { RunXo(state, false, XoLU); }
void BM_Eigen_LU_Solve(benchmark::State &state) {
    // Passing the size lets Eigen allocate its storage before the timed loop.
    RunEigen(state, false, Eigen::PartialPivLU<Eigen::MatrixXf>(static_cast<int>(state.range(0))));
}
void BM_XoMatX_Cholesky_Solve(benchmark::State &state) { RunXo(state, true, XoCholesky); }
void BM_Eigen_Cholesky_Solve(benchmark::State &state) {
    RunEigen(state, true, Eigen::LLT<Eigen::MatrixXf>(static_cast<int>(state.range(0))));
}
void BM_XoMatX_SVD_Solve(benchmark::State &state) { RunXo(state, false, XoSVD); }
// Eigen's divide-and-conquer SVD, which itself switches to Jacobi below 16.
void BM_Eigen_SVD_Solve(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    RunEigen(state, false, Eigen::BDCSVD<Eigen::MatrixXf>(n, n, kThin));
}

BENCHMARK(BM_XoMatX_LU_Solve)->Arg(6)->Arg(16)->Arg(64);
BENCHMARK(BM_Eigen_LU_Solve)->Arg(6)->Arg(16)->Arg(64);
BENCHMARK(BM_XoMatX_Cholesky_Solve)->Arg(6)->Arg(16)->Arg(64);
BENCHMARK(BM_Eigen_Cholesky_Solve)->Arg(6)->Arg(16)->Arg(64);
BENCHMARK(BM_XoMatX_SVD_Solve)->Arg(6)->Arg(16)->Arg(64);
BENCHMARK(BM_Eigen_SVD_Solve)->Arg(6)->Arg(16)->Arg(64);

}  // namespace
