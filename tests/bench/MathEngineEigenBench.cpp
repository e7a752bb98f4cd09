// Engine matrix product and quaternion slerp beside the same operations in Eigen 3.
#include <benchmark/benchmark.h>

#include <Eigen/Dense>
#include <Eigen/Geometry>
#include <random>
#include <vector>

#include "Math/Matrix.h"
#include "Math/Quat.h"
#include "Math/Util.h"

namespace {
// Times a 4x4 product and a slerp, once with the engine's types and once with Eigen's, on inputs
// holding the same values. Each benchmark fetches In() before its loop, then combines element i
// with its successor. The size must stay a power of two because the index wraps by mask: after
// 255, 256 & 255 gives 0.
constexpr int kCount = 256;  // inputs cycled through, so nothing folds to a constant

struct Inputs {
    std::vector<Matrix> mats;
    std::vector<Eigen::Matrix4f> eigenMats;
    std::vector<Quat> quats;
    std::vector<Eigen::Quaternionf> eigenQuats;
    std::vector<float> ts;

    Inputs() {
        std::mt19937 rng(1);
        std::uniform_real_distribution<float> d(-1, 1);
        std::normal_distribution<float> n;
        for (int i = 0; i < kCount; i++) {
            Matrix m;
            Eigen::Matrix4f e;
            for (int k = 0; k < 16; k++) {
                m.m[k] = d(rng);
                // Matches the two matrices by index: k = 6 goes to row 1, column 2.
                e(k / 4, k % 4) = m.m[k];
            }
            mats.push_back(m);
            eigenMats.push_back(e);
            Eigen::Quaternionf q(n(rng), n(rng), n(rng), n(rng));  // w, x, y, z
            // Four normal draws scaled to unit length spread evenly over the rotations.
            q.normalize();
            eigenQuats.push_back(q);
            // Copied from the normalised Eigen value, so both sides blend the same rotations; w
            // goes last here but first above.
            quats.push_back(Quat(q.x(), q.y(), q.z(), q.w()));
            // Maps a draw from [-1, 1) to a blend factor between 0.05 and 0.95: a draw of 0 gives
            // 0.5.
            ts.push_back(0.05f + 0.9f * (d(rng) + 1) * 0.5f);
        }
    }
};

const Inputs &In() {
    // Built on the first call, so generating the inputs stays outside the timed loops.
    static const Inputs in;
    return in;
}

void BM_Matrix4Multiply_Engine(benchmark::State &state) {
    const Inputs &in = In();
    int i = 0;
    for (auto _ : state) {
        Matrix r = in.mats[i] * in.mats[(i + 1) & (kCount - 1)];
        benchmark::DoNotOptimize(r);
        i = (i + 1) & (kCount - 1);
    }
}
BENCHMARK(BM_Matrix4Multiply_Engine);

void BM_Matrix4Multiply_Eigen(benchmark::State &state) {
    const Inputs &in = In();
    int i = 0;
    for (auto _ : state) {
        Eigen::Matrix4f r = in.eigenMats[i] * in.eigenMats[(i + 1) & (kCount - 1)];
        benchmark::DoNotOptimize(r);
        i = (i + 1) & (kCount - 1);
    }
}
BENCHMARK(BM_Matrix4Multiply_Eigen);

void BM_QuatSlerp_Engine(benchmark::State &state) {
    const Inputs &in = In();
    int i = 0;
    for (auto _ : state) {
        Quat r;
        r.Slerp(in.quats[i], in.quats[(i + 1) & (kCount - 1)], in.ts[i]);
        benchmark::DoNotOptimize(r);
        i = (i + 1) & (kCount - 1);
    }
}
BENCHMARK(BM_QuatSlerp_Engine);

void BM_QuatSlerp_Eigen(benchmark::State &state) {
    const Inputs &in = In();
    int i = 0;
    for (auto _ : state) {
        Eigen::Quaternionf r = in.eigenQuats[i].slerp(in.ts[i], in.eigenQuats[(i + 1) & (kCount - 1)]);
        benchmark::DoNotOptimize(r);
        i = (i + 1) & (kCount - 1);
    }
}
BENCHMARK(BM_QuatSlerp_Eigen);
}  // namespace
