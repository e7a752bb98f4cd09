// Fixed-size xo math against Eigen 3 on the same inputs: 6x6 inverse (cofactor
// and block forms), 4x4 product and quaternion slerp.
#include <benchmark/benchmark.h>

#include <Eigen/Dense>
#include <algorithm>
#include <random>

#include "xo/xoAngles.h"
#include "xo/xoMatrix.h"
#include "xo/xoQuat.h"

using namespace vesk;

namespace {

// Compares xo and Eigen on inverses, products and slerps, with inputs filled from fixed seeds so
// that both sides work on equal values. The loops step through the arrays by masking a running
// counter, which requires a power-of-two count: 64 & 63 gives 0. The inverse benchmarks also run
// an untimed pass through Residual6, so a faster form can be weighed against its error.
constexpr int kCount = 64;  // distinct inputs, cycled so nothing is hoisted

// Hands each generated value to the setter once, and the setter stores it in both libraries'
// matrices. The added 4 puts diagonal elements between 3 and 5 while the others stay between -1
// and 1, which weights the matrices towards the diagonal.
template <int N, typename Setter>
void Fill(Setter &&set) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    for (int i = 0; i < kCount; i++)
        for (int r = 0; r < N; r++)
            for (int c = 0; c < N; c++) set(i, r, c, d(rng) + (r == c ? 4.0f : 0.0f));
}

struct Mat6Inputs {
    xoMat6 xo[kCount];
    // Row-major to match the layout that XoInverse assumes when it maps xo's floats.
    Eigen::Matrix<float, 6, 6, Eigen::RowMajor> eigen[kCount];
    Mat6Inputs() {
        Fill<6>([this](int i, int r, int c, float v) {
            xo[i][r][c] = v;
            eigen[i](r, c) = v;
        });
    }
};

const Mat6Inputs &Inputs6() {
    static const Mat6Inputs inputs;
    return inputs;
}

// Largest |M * inverse - I| element over the inputs, reported beside the times.
template <typename Invert>
double Residual6(Invert &&invert) {
    const Mat6Inputs &in = Inputs6();
    double worst = 0.0;
    for (int i = 0; i < kCount; i++) {
        Eigen::Matrix<float, 6, 6, Eigen::RowMajor> inv = invert(i);
        // Multiplies by the original Eigen copy whichever library made the inverse, so the three
        // residuals share one yardstick. The explicit type of inv also makes a lazy result
        // evaluate once.
        Eigen::Matrix<float, 6, 6, Eigen::RowMajor> p = in.eigen[i] * inv;
        worst = std::max(worst, static_cast<double>((p - decltype(p)::Identity()).cwiseAbs().maxCoeff()));
    }
    return worst;
}

template <bool Fast>
Eigen::Matrix<float, 6, 6, Eigen::RowMajor> XoInverse(int i) {
    // Works on a copy because the inversion overwrites its object, and the shared inputs must stay
    // intact for later runs.
    xoMat6 m = Inputs6().xo[i];
    if (Fast) m.InverseFastSelf();
    else m.InverseSelf();
    // The map is only a view of the local m; converting it to the returned matrix type copies the
    // 36 floats before m goes out of scope.
    return Eigen::Map<Eigen::Matrix<float, 6, 6, Eigen::RowMajor>>(m.ToFloatPtr());
}

void BM_XoMat6_InverseSelf(benchmark::State &state) {
    const Mat6Inputs &in = Inputs6();
    int i = 0;
    for (auto _ : state) {
        // The fresh copy keeps each iteration from inverting the previous result; its cost is
        // included in the time.
        xoMat6 m = in.xo[i++ & (kCount - 1)];
        benchmark::DoNotOptimize(m.InverseSelf());
        benchmark::DoNotOptimize(m);
    }
    state.counters["residual"] = Residual6(XoInverse<false>);
}
BENCHMARK(BM_XoMat6_InverseSelf);

void BM_XoMat6_InverseFastSelf(benchmark::State &state) {
    const Mat6Inputs &in = Inputs6();
    int i = 0;
    for (auto _ : state) {
        xoMat6 m = in.xo[i++ & (kCount - 1)];
        benchmark::DoNotOptimize(m.InverseFastSelf());
        benchmark::DoNotOptimize(m);
    }
    state.counters["residual"] = Residual6(XoInverse<true>);
}
BENCHMARK(BM_XoMat6_InverseFastSelf);

void BM_Eigen_Mat6_Inverse(benchmark::State &state) {
    const Mat6Inputs &in = Inputs6();
    int i = 0;
    for (auto _ : state) {
        // Eigen's inverse() is lazy, so assigning it to a matrix is what makes the work happen
        // inside the loop.
        Eigen::Matrix<float, 6, 6, Eigen::RowMajor> m = in.eigen[i++ & (kCount - 1)].inverse();
        benchmark::DoNotOptimize(m.data());
        // With the pointer handed out above, this makes the compiler treat the stored elements as
        // read, so the writes can't be dropped.
        benchmark::ClobberMemory();
    }
    state.counters["residual"] = Residual6([&in](int k) {
        // Builds a real matrix, since returning the bare expression would postpone the inversion.
        return Eigen::Matrix<float, 6, 6, Eigen::RowMajor>(in.eigen[k].inverse());
    });
}
BENCHMARK(BM_Eigen_Mat6_Inverse);

struct Mat4Inputs {
    xoMat4 xo[kCount];
    Eigen::Matrix<float, 4, 4, Eigen::RowMajor> eigen[kCount];
    Mat4Inputs() {
        Fill<4>([this](int i, int r, int c, float v) {
            xo[i][r][c] = v;
            eigen[i](r, c) = v;
        });
    }
};

void BM_XoMat4_Multiply(benchmark::State &state) {
    // Static, so repeated calls while the library settles on an iteration count reuse the inputs.
    // The Eigen benchmark has its own copy, equal because Fill restarts from the same seed.
    static const Mat4Inputs in;
    int i = 0;
    for (auto _ : state) {
        xoMat4 m = in.xo[i & (kCount - 1)] * in.xo[(i + 1) & (kCount - 1)];
        i++;
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(BM_XoMat4_Multiply);

void BM_Eigen_Mat4_Multiply(benchmark::State &state) {
    static const Mat4Inputs in;
    int i = 0;
    for (auto _ : state) {
        Eigen::Matrix<float, 4, 4, Eigen::RowMajor> m = in.eigen[i & (kCount - 1)] * in.eigen[(i + 1) & (kCount - 1)];
        i++;
        benchmark::DoNotOptimize(m.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Eigen_Mat4_Multiply);

struct QuatInputs {
    xoQuat xo[kCount];
    Eigen::Quaternionf eigen[kCount];
    QuatInputs() {
        // Comes before the angle conversions below, which use xo's math.
        xoMath::Init();
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> d(-180.0f, 180.0f);
        for (int i = 0; i < kCount; i++) {
            xo[i] = xoAngles(d(rng), d(rng), d(rng)).ToQuat();
            // Converted from the xo result rather than from the angles, so both hold the same
            // rotation; Eigen's constructor takes w first.
            eigen[i] = Eigen::Quaternionf(xo[i].w, xo[i].x, xo[i].y, xo[i].z);
        }
    }
};

void BM_XoQuat_Slerp(benchmark::State &state) {
    static const QuatInputs in;
    int i = 0;
    for (auto _ : state) {
        xoQuat q;
        // The blend factor is fixed and must match the Eigen benchmark's, or the two would do
        // different work.
        q.Slerp(in.xo[i & (kCount - 1)], in.xo[(i + 1) & (kCount - 1)], 0.3f);
        i++;
        benchmark::DoNotOptimize(q);
    }
}
BENCHMARK(BM_XoQuat_Slerp);

void BM_Eigen_Quat_Slerp(benchmark::State &state) {
    static const QuatInputs in;
    int i = 0;
    for (auto _ : state) {
        // Eigen blends from the object it is called on towards the second argument, with the
        // factor first; the pair is the same as in the xo loop.
        Eigen::Quaternionf q = in.eigen[i & (kCount - 1)].slerp(0.3f, in.eigen[(i + 1) & (kCount - 1)]);
        i++;
        benchmark::DoNotOptimize(q.coeffs().data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Eigen_Quat_Slerp);

}  // namespace
