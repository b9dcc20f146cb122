// The selected callers of the report that ran, in the order the scan finds
// them, for the files written beside the report (CSV and JSON for scripts,
// the bulletin for the board's callers). Collected only when such a file is
// asked for: the report itself keeps one record in memory at a time, and
// the list keeps each caller in 16 bytes and its name (ListedCallers).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/report_kind.h"
#include "console/report_settings.h"
#include "records/user_record.h"

namespace quotaman {

// The detail line of one caller as the items it is printed in, one after
// another with nothing between them: record number, two blanks, the 25 name
// bytes, uploads, four blanks, downloads, four blanks, level, four blanks,
// the ratio, ":1" and four blanks, the calls.
using DetailLineItems = std::array<std::string, 12>;
DetailLineItems detailLineItems(float recordNumber, const UserRecord& record, float userRatio);
// The same from the record's fields: its 25 name bytes, its counts.
DetailLineItems detailLineItems(float recordNumber, std::string_view userName, int uploads,
                                int downloads, int securityLevel, float userRatio, int timesOn);
inline constexpr std::size_t ratioItem = 9;

struct ListedCaller {
  int recordNumber = 0;
  std::string userName;  // the 25 bytes as stored, trailing blanks included
  int securityLevel = 0;
  int uploads = 0;
  int downloads = 0;
  int timesOn = 0;
  float userRatio = 0;
  std::string ratioText;  // the "##" field as printed: " 5", "15", "%150 "
  DetailLineItems items;  // the detail line as printed, item by item

  // The ratio as a number where the report prints it in its field, none
  // where it prints the overflow form.
  std::optional<float> printedRatio() const;
  // The items joined: the line as the report prints it on one line.
  std::string detailText() const;
};

ListedCaller listCaller(float recordNumber, const UserRecord& record, float userRatio);

// The selected callers in the order listed, each kept as the record's own
// fields (its number, the 25 name bytes, the 16-bit counts), and given back
// as the ListedCaller that listCaller made of it. The ratio is not kept: it
// is the one the counts give (userRatioOf), as the scan computed it. Nor
// are the blanks that end a name.
class ListedCallers {
 public:
  class Iterator {
   public:
    using value_type = ListedCaller;
    using difference_type = std::ptrdiff_t;
    Iterator() = default;
    Iterator(const ListedCallers* list, std::size_t index) : list_(list), index_(index) {}
    ListedCaller operator*() const { return (*list_)[index_]; }
    Iterator& operator++() {
      ++index_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++index_;
      return before;
    }
    friend bool operator==(const Iterator&, const Iterator&) = default;

   private:
    const ListedCallers* list_ = nullptr;
    std::size_t index_ = 0;
  };

  void push_back(const ListedCaller& caller);
  ListedCaller operator[](std::size_t index) const;
  std::size_t size() const { return callers_.size(); }
  bool empty() const { return callers_.empty(); }
  // Room for this many, taken from the system as the list grows into it.
  void reserve(std::size_t count);
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, callers_.size()}; }
  // What the order of a listing needs without the whole caller.
  int recordNumber(std::size_t index) const { return callers_[index].recordNumber; }
  float userRatio(std::size_t index) const;

 private:
  struct Kept {
    std::uint32_t nameStart;  // in names_: the name without its ending blanks
    std::uint16_t recordNumber;
    std::int16_t uploads;
    std::int16_t downloads;
    std::int16_t timesOn;
    std::uint8_t securityLevel;
    std::uint8_t nameLength;
  };
  static_assert(sizeof(Kept) == 16, "a caller kept in 16 bytes beside its name");
  std::vector<Kept> callers_;
  std::string names_;
};

// The report menu's words for a report (console/report_kind.h), the
// violators' with the limit filled in, as the files beside the report use
// them.
std::string reportMenuWords(ReportName name, float ratioLimit);

struct ReportListing {
  ReportKind reportKind = 0;
  std::string reportTitle;  // the page header's: empty for the violators report
  float ratioLimit = 0;
  float lowLevel = 0;
  float newLevel = 0;
  ListedCallers callers;  // in the report's order
  int recordsScanned = 0;
  // With exempt callers asked for (--exempt, --exempt-names): how many the
  // report would have listed and did not; noExemption otherwise.
  static constexpr int noExemption = -1;
  int callersExempted = noExemption;
  bool exemptionAsked() const { return callersExempted != noExemption; }
};

// Told by the run driver once the scan has read its last record, with every
// caller the report selected; not told when the run ends before (Ctrl-Break,
// an error, input that ran out at a page).
class ReportListener {
 public:
  virtual ~ReportListener() = default;
  // Every whole record the scan reads, selected or not, as it is read; for
  // a listener that asks (wantsEveryRecord).
  virtual bool wantsEveryRecord() const { return false; }
  virtual void recordScanned(int /*recordNumber*/, const UserRecord& /*record*/) {}
  virtual void scanEnded(const ReportListing& listing) = 0;
};

}  // namespace quotaman
