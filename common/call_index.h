// The calls that contain a fragment ("super check partial"), found at once
// among tens of thousands. The calls are kept sorted, one after another in
// one text; every one- and two-character gram of them lists, in call order,
// the calls that hold it. A fragment of one or two characters is answered
// by its gram's list as it stands; a longer one walks the shortest list of
// its two-character grams and checks only those calls.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CallIndex {
 public:
  CallIndex() = default;
  // calls in any order; duplicates are kept once. Texts are CP437 bytes,
  // compared as they are (callers give them in capitals).
  explicit CallIndex(std::vector<std::string> calls);

  size_t size() const { return offsets_.empty() ? 0 : offsets_.size() - 1; }
  // Call of an id; ids are the calls' ranks in byte order, from 0.
  std::string_view call(uint32_t id) const;
  // Id of exactly this call.
  std::optional<uint32_t> find(std::string_view call) const;
  // Ids of the calls that contain fragment, ascending (so in call order);
  // an empty fragment gives every call.
  std::vector<uint32_t> containing(std::string_view fragment) const;

 private:
  static constexpr size_t kBuckets = 256 + 256 * 256;  // one-character grams, then pairs
  std::string text_;               // the sorted calls, one after another
  std::vector<uint32_t> offsets_;  // call k is text_[offsets_[k], offsets_[k+1])
  std::vector<uint32_t> starts_;   // gram g lists postings_[starts_[g], starts_[g+1])
  std::vector<uint32_t> postings_;
};
