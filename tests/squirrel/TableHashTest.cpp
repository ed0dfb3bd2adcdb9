// Table keys are hashed with what each machine draws at random (a seed for integers and other values,
// the base of the strings' numbers): two machines lay the same keys out in different orders, so keys
// that crowd one stretch of a table cannot be worked out beforehand, only found by watching one.
#include "SquirrelTestVM.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TableHash, TwoMachinesLayTheSameKeysOutInDifferentOrders)
{
    for (const char* key : { "i", "\"key\" + i" }) {
        auto order = [key] {
            SquirrelTestVM vm;
            EXPECT_TRUE(vm.run(std::string("local t = {}; for (local i = 0; i < 64; ++i) t[") + key
                + "] <- i; foreach (k, v in t) print(v + \",\");"));
            return vm.output;
        };
        EXPECT_NE(order(), order()) << key;
    }
}

} // namespace
