#include "common/call_index.h"

#include <algorithm>
#include <numeric>

namespace {

size_t unigram(unsigned char c) { return c; }
size_t bigram(unsigned char a, unsigned char b) { return 256 + a * 256u + b; }

// Calls fn(g) for each gram of call: every character, every pair.
template <typename Fn>
void for_each_gram(std::string_view call, Fn fn) {
  for (size_t k = 0; k < call.size(); ++k) {
    const auto c = static_cast<unsigned char>(call[k]);
    fn(unigram(c));
    if (k + 1 < call.size()) fn(bigram(c, static_cast<unsigned char>(call[k + 1])));
  }
}

}  // namespace

CallIndex::CallIndex(std::vector<std::string> calls) {
  // MASTER.SCP comes sorted but for a few calls added at its end: only the
  // unsorted tail is sorted, then merged in.
  const auto tail = std::is_sorted_until(calls.begin(), calls.end());
  std::sort(tail, calls.end());
  std::inplace_merge(calls.begin(), tail, calls.end());
  calls.erase(std::unique(calls.begin(), calls.end()), calls.end());
  size_t total = 0;
  for (const auto& c : calls) total += c.size();
  text_.reserve(total);
  offsets_.reserve(calls.size() + 1);
  for (const auto& c : calls) {
    offsets_.push_back(static_cast<uint32_t>(text_.size()));
    text_ += c;
  }
  offsets_.push_back(static_cast<uint32_t>(text_.size()));

  // Two passes over the calls: count each gram's list, then fill the lists
  // in id order, so every list comes out sorted. last[g] is the last call
  // counted in g's list, so a call holding a gram twice is listed once.
  starts_.assign(kBuckets + 1, 0);
  std::vector<uint32_t> last(kBuckets, UINT32_MAX);
  for (uint32_t id = 0; id < size(); ++id)
    for_each_gram(call(id), [&](size_t g) {
      if (last[g] != id) {
        last[g] = id;
        ++starts_[g + 1];
      }
    });
  std::partial_sum(starts_.begin(), starts_.end(), starts_.begin());
  postings_.resize(starts_.back());
  std::vector<uint32_t> fill(starts_.begin(), starts_.end() - 1);
  std::fill(last.begin(), last.end(), UINT32_MAX);
  for (uint32_t id = 0; id < size(); ++id)
    for_each_gram(call(id), [&](size_t g) {
      if (last[g] != id) {
        last[g] = id;
        postings_[fill[g]++] = id;
      }
    });
}

std::string_view CallIndex::call(uint32_t id) const {
  return std::string_view(text_).substr(offsets_[id], offsets_[id + 1] - offsets_[id]);
}

std::optional<uint32_t> CallIndex::find(std::string_view c) const {
  uint32_t lo = 0, hi = static_cast<uint32_t>(size());
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    if (call(mid) < c)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo < size() && call(lo) == c) return lo;
  return std::nullopt;
}

std::vector<uint32_t> CallIndex::containing(std::string_view fragment) const {
  std::vector<uint32_t> ids;
  if (fragment.empty()) {
    ids.resize(size());
    std::iota(ids.begin(), ids.end(), 0u);
    return ids;
  }
  if (size() == 0) return ids;
  auto list = [&](size_t g) {
    return std::pair{postings_.begin() + starts_[g], postings_.begin() + starts_[g + 1]};
  };
  const auto b0 = static_cast<unsigned char>(fragment[0]);
  if (fragment.size() == 1) {
    auto [first, last] = list(unigram(b0));
    return {first, last};
  }
  // The shortest list among the fragment's pairs holds every answer.
  size_t best = bigram(b0, static_cast<unsigned char>(fragment[1]));
  for (size_t k = 1; k + 1 < fragment.size(); ++k) {
    const size_t g = bigram(static_cast<unsigned char>(fragment[k]), static_cast<unsigned char>(fragment[k + 1]));
    if (starts_[g + 1] - starts_[g] < starts_[best + 1] - starts_[best]) best = g;
  }
  auto [first, last] = list(best);
  if (fragment.size() == 2) return {first, last};
  for (auto it = first; it != last; ++it)
    if (call(*it).find(fragment) != std::string_view::npos) ids.push_back(*it);
  return ids;
}
