// The scripts that carry an answer or an event to a page, for JSON texts of
// 1 KB to 100 MB. Floor: a copy of the same JSON text into a new string.

#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "bridge/event_scripts.h"
#include "bridge/reply.h"
#include "floor.h"

namespace tolvane::bench {
namespace {

// A compact JSON array of exactly `size` bytes (at least 64): records whose
// strings hold the quotes, apostrophes and backslashes answers carry.
std::string json_of_size(std::size_t size) {
  std::string text = "[";
  for (std::size_t i = 0;; ++i) {
    std::string record = R"({"id":)" + std::to_string(i) +
                         R"(,"title":"Report )" + std::to_string(i) +
                         R"(","body":"It's \"quoted\" in C:\\data\\智能 — a line\nand more"},)";
    if (text.size() + record.size() + 40 > size) break;
    text += record;
  }
  text += "\"";
  text.append(size - text.size() - 2, 'x');
  text += "\"]";
  return text;
}

const std::string& json_text(std::size_t size) {
  static std::map<std::size_t, std::string> texts;
  auto found = texts.find(size);
  if (found == texts.end()) found = texts.emplace(size, json_of_size(size)).first;
  return found->second;
}

double copy_floor(const std::string& json) {
  return floor_seconds("copy " + std::to_string(json.size()), [&] {
    std::string copy = json;
    benchmark::DoNotOptimize(copy.data());
  });
}

// The answer of a call, as ReplyHandle sends it: the value's expression
// (JSON.parse('…') above 10 KB) in the script that calls the page's callback.
void ReplyScript(benchmark::State& state) {
  const std::string& json = json_text(static_cast<std::size_t>(state.range(0)));
  const double floor = copy_floor(json);
  LoopClock clock;
  for (auto _ : state) {
    std::string script = bridge::json_reply_script(3141592653, json);
    benchmark::DoNotOptimize(script.data());
  }
  clock.report(state, floor);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(json.size()));
}

// An event's envelope around a payload written once per emission.
void DeliveryScript(benchmark::State& state) {
  const std::string& json = json_text(static_cast<std::size_t>(state.range(0)));
  const double floor = copy_floor(json);
  LoopClock clock;
  for (auto _ : state) {
    std::string script = bridge::delivery_script(R"("chat:update")", R"("main")", json);
    benchmark::DoNotOptimize(script.data());
  }
  clock.report(state, floor);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(json.size()));
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (std::int64_t size : {1 << 10, 10 << 10, 1 << 20, 100 << 20}) b->Arg(size);
  b->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();
}

BENCHMARK(ReplyScript)->Apply(Sizes);
BENCHMARK(DeliveryScript)->Apply(Sizes);

}  // namespace
}  // namespace tolvane::bench
