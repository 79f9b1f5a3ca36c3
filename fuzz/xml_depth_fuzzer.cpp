// Differential target: the nesting walk never reports less than the depth of the tree the XML
// parser builds from the same text, and never stops on a text the parser accepts. The parser
// runs on a thread with a large stack, so a text the walk under-counts is measured, not a crash.
#include <pthread.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <rapidxml/rapidxml.hpp>

#include "fuzz_check.h"
#include "support/xml_depth.h"

namespace {

struct ParseJob {
  std::vector<char> text;
  bool parsed = false;
  int depth = 0;
};

void Parse(ParseJob* job) {
  rapidxml::xml_document<char> document;
  try {
    document.parse<0>(job->text.data());
  } catch (const rapidxml::parse_error&) {
    return;
  }
  job->parsed = true;
  std::vector<std::pair<const rapidxml::xml_node<char>*, int>> pending{{&document, 0}};
  while (!pending.empty()) {
    const auto [node, depth] = pending.back();
    pending.pop_back();
    if (depth > job->depth) job->depth = depth;
    for (auto* child = node->first_node(); child != nullptr; child = child->next_sibling()) {
      if (child->type() == rapidxml::node_element) pending.push_back({child, depth + 1});
    }
  }
}

// One thread with 1 GiB of stack, made once: far more than the parser needs for the deepest text
// the fuzzer's input length allows, even with the sanitizers' larger frames.
class BigStackParser {
 public:
  BigStackParser() {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, std::size_t{1} << 30);
    FUZZ_CHECK(pthread_create(&thread_, &attributes, &BigStackParser::Loop, this) == 0);
    pthread_attr_destroy(&attributes);
  }

  void Run(ParseJob* job) {
    std::unique_lock<std::mutex> lock(mutex_);
    job_ = job;
    changed_.notify_all();
    changed_.wait(lock, [this] { return job_ == nullptr; });
  }

 private:
  static void* Loop(void* self) {
    auto* parser = static_cast<BigStackParser*>(self);
    std::unique_lock<std::mutex> lock(parser->mutex_);
    for (;;) {
      parser->changed_.wait(lock, [parser] { return parser->job_ != nullptr; });
      Parse(parser->job_);
      parser->job_ = nullptr;
      parser->changed_.notify_all();
    }
    return nullptr;
  }

  pthread_t thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  ParseJob* job_ = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ParseJob job;
  job.text.assign(data, data + size);
  job.text.push_back('\0');
  const QV::XmlNesting nesting = QV::MeasureXmlNesting(job.text.data());

  static BigStackParser* parser = new BigStackParser();  // lives as long as the process
  parser->Run(&job);

  if (job.parsed) {
    FUZZ_CHECK(nesting.deepest >= job.depth);
    FUZZ_CHECK(nesting.complete);
  }
  return 0;
}
