#pragma once
// A long loop of cases dealt to shards that run side by side, each a test of its own: a parameterised case over
// the shard, 0 to n - 1, whose instances are named "1de4", "2de4", ... (ctest registers them by those names).
#include <gtest/gtest.h>

#include <string>

struct NomeFatia {
    int fatias;
    std::string operator()(const ::testing::TestParamInfo<int>& info) const
    {
        return std::to_string(info.param + 1) + "de" + std::to_string(fatias);
    }
};
