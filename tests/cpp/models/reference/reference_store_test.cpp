// Both models against the store recorded before the likelihood kernel:
// every value within 1e-12 relative, every gradient within 1e-12 of its
// largest element, every error's type,
// message and statement line as they were; and the same bits whatever the
// number of threads.
#include "models/reference/reference_store.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using tolvark_test::reference::all_records;
using tolvark_test::reference::differences;
using tolvark_test::reference::format;
using tolvark_test::reference::record;

/** Run `f` with STAN_NUM_THREADS set to `threads` (unset for 0). */
template <typename F>
auto with_threads(int threads, F f) -> decltype(f()) {
  if (threads > 0)
    setenv("STAN_NUM_THREADS", std::to_string(threads).c_str(), 1);
  else
    unsetenv("STAN_NUM_THREADS");
  auto result = f();
  unsetenv("STAN_NUM_THREADS");
  return result;
}

TEST(ReferenceStore, EveryValueGradientErrorAndLineIsAsRecorded) {
  const std::vector<std::string> diff
      = differences(with_threads(0, all_records), TOLVARK_REFERENCE_STORE);
  std::string shown;
  for (std::size_t n = 0; n < diff.size() && n < 20; ++n)
    shown += diff[n] + "\n";
  EXPECT_TRUE(diff.empty()) << diff.size() << " differences:\n" << shown;
}

TEST(ReferenceStore, ResultsAreBitIdenticalForOneTwoAndSevenThreads) {
  const std::vector<record> one = with_threads(1, all_records);
  for (int threads : {2, 7}) {
    const std::vector<record> many
        = with_threads(threads, all_records);
    ASSERT_EQ(many.size(), one.size());
    for (std::size_t n = 0; n < one.size(); ++n)
      ASSERT_EQ(format(many[n]), format(one[n])) << threads << " threads";
  }
}

TEST(ReferenceStore, AThreadCountThatIsNotPositiveOrMinusOneIsRefused) {
  stan::io::array_var_context data
      = tolvark_test::reference::simulate({5, 1, 1, 1}, 3).context();
  model_U_namespace::model_U model(data, 0, nullptr);
  std::vector<double> u(model.num_params_r(), 0.1);
  std::vector<int> ui;
  for (const char* bad : {"0", "-2", "four", "2.5"}) {
    SCOPED_TRACE(bad);
    setenv("STAN_NUM_THREADS", bad, 1);
    try {
      model.log_prob<false, false>(u, ui, nullptr);  // must throw
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find("STAN_NUM_THREADS"), std::string::npos)
          << e.what();
    }
    unsetenv("STAN_NUM_THREADS");
  }
  setenv("STAN_NUM_THREADS", "-1", 1);
  EXPECT_NO_THROW((model.log_prob<false, false>(u, ui, nullptr)));
  unsetenv("STAN_NUM_THREADS");
}

}  // namespace
