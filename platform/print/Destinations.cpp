/*
 * Lists where a page can be printed and which papers each place offers. ListDestinations asks CUPS
 * for its queues and adds the PDF entry; a name from that list goes to DestinationPapers, which
 * opens the queue and reads its sizes, or returns a fixed set for PDF. Neither result is ever
 * empty: without queues the PDF entry remains, and a queue that names no usable size gets A4 and
 * Letter. The default index always refers to the list returned with it.
 */
#include <cups/cups.h>

#include "CupsDestination.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "PrintInternal.h"

namespace tsy::print {

// Both the text shown and the key by which DestinationPapers recognises the PDF entry.
const char* const kSaveAsPdf = "Save as PDF";

namespace {

// A readable name for a media name such as "iso_a4_210x297mm" when CUPS has no translation.
std::string MediaLabel(const std::string& media) {
  static const struct {
    const char* prefix;
    const char* label;
  } kKnown[] = {{"iso_a3_", "A3"},
                {"iso_a4_", "A4"},
                {"iso_a5_", "A5"},
                {"iso_a6_", "A6"},
                {"iso_b5_", "B5"},
                {"jis_b5_", "JIS B5"},
                {"na_letter_", "US Letter"},
                {"na_legal_", "US Legal"},
                {"na_ledger_", "Tabloid"},
                {"na_executive_", "Executive"},
                {"na_index-4x6_", "4 x 6 in"},
                {"na_5x7_", "5 x 7 in"}};
  // The prefixes end with an underscore, so "iso_a4_" cannot match a longer class name that merely
  // begins with the same letters.
  for (const auto& known : kKnown) {
    if (media.compare(0, std::strlen(known.prefix), known.prefix) == 0) return known.label;
  }
  // class_name_size: the name and the size.
  size_t first = media.find('_');
  size_t last = media.rfind('_');
  // "om_small-photo_100x150mm" becomes "small photo (100x150mm)". A name with fewer than two
  // underscores has no middle part and is returned as it is.
  if (first == std::string::npos || last == first) return media;
  std::string name = media.substr(first + 1, last - first - 1);
  for (char& c : name) {
    if (c == '-' || c == '_') c = ' ';
  }
  return name + " (" + media.substr(last + 1) + ")";
}

// CUPS gives sizes and margins in hundredths of a millimetre, the unit of Paper, so they are
// copied unscaled. A label that is just the media name again counts as no translation.
Paper FromCups(const cups_size_t& size, const char* label) {
  Paper paper;
  paper.name = size.media;
  paper.label = label && *label && paper.name != label ? label : MediaLabel(paper.name);
  paper.width = size.width;
  paper.length = size.length;
  paper.left = size.left;
  paper.right = size.right;
  paper.top = size.top;
  paper.bottom = size.bottom;
  return paper;
}

std::vector<Paper> PdfPapers(int* defaultIndex) {
  Paper legal{"na_legal_8.5x14in", "US Legal", 21590, 35560, 0, 0, 0, 0};
  Paper a3{"iso_a3_297x420mm", "A3", 29700, 42000, 0, 0, 0, 0};
  std::vector<Paper> papers = {A4Paper(), LetterPaper(), legal, a3};
  // A4Paper and LetterPaper come with printer margins; a PDF page has none.
  for (Paper& paper : papers) paper.left = paper.right = paper.top = paper.bottom = 0;
  *defaultIndex = LocalePaper().name == papers[1].name ? 1 : 0;
  return papers;
}

}  // namespace

std::vector<Destination> ListDestinations() {
  std::vector<Destination> list;
  cups_dest_t* dests = nullptr;
  int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  bool haveDefault = false;
  for (int i = 0; i < count; ++i) {
    // An instance is a saved set of options for a queue, not another queue, so it is left out.
    if (dests[i].instance) continue;
    Destination destination;
    destination.name = dests[i].name;
    // Only the first queue marked as default keeps the mark.
    destination.isDefault = dests[i].is_default != 0 && !haveDefault;
    haveDefault = haveDefault || destination.isDefault;
    list.push_back(destination);
  }
  cupsFreeDests(count, dests);
  // The default queue comes first, the others by name. The PDF entry is added after sorting and so
  // stays last; it is the default only when no queue is.
  std::stable_sort(list.begin(), list.end(), [](const Destination& a, const Destination& b) {
    if (a.isDefault != b.isDefault) return a.isDefault;
    return a.name < b.name;
  });
  Destination pdf;
  pdf.name = kSaveAsPdf;
  pdf.isPdf = true;
  pdf.isDefault = !haveDefault;
  list.push_back(pdf);
  return list;
}

std::vector<Paper> DestinationPapers(const std::string& destination, int* defaultIndex) {
  *defaultIndex = 0;
  if (destination == kSaveAsPdf) return PdfPapers(defaultIndex);

  std::vector<Paper> papers;
  OpenDestination open(destination);
  if (open.ok()) {
    std::set<std::string> seen;
    int count = cupsGetDestMediaCount(open.http(), open.dest(), open.info(), CUPS_MEDIA_FLAGS_DEFAULT);
    for (int i = 0; i < count; ++i) {
      cups_size_t size;
      if (!cupsGetDestMediaByIndex(open.http(), open.dest(), open.info(), i, CUPS_MEDIA_FLAGS_DEFAULT, &size)) continue;
      // Entries without a fixed positive size are dropped, and a media name already seen is not
      // listed again.
      if (size.width <= 0 || size.length <= 0 || !seen.insert(size.media).second) continue;
      const char* label = cupsLocalizeDestMedia(open.http(), open.dest(), open.info(), CUPS_MEDIA_FLAGS_DEFAULT, &size);
      papers.push_back(FromCups(size, label));
    }
    cups_size_t size;
    if (cupsGetDestMediaDefault(open.http(), open.dest(), open.info(), CUPS_MEDIA_FLAGS_DEFAULT, &size)) {
      // If the default size is not in the list, it is inserted at the front, where the index 0 set
      // at the start already points.
      auto found = std::find_if(papers.begin(), papers.end(), [&](const Paper& p) { return p.name == size.media; });
      if (found != papers.end()) {
        *defaultIndex = static_cast<int>(found - papers.begin());
      } else if (size.width > 0 && size.length > 0) {
        const char* label =
            cupsLocalizeDestMedia(open.http(), open.dest(), open.info(), CUPS_MEDIA_FLAGS_DEFAULT, &size);
        papers.insert(papers.begin(), FromCups(size, label));
      }
    }
  }
  // Reached when the queue could not be opened or gave no usable size. The index is still 0 here,
  // so the locale's paper has to be placed first.
  if (papers.empty()) {
    // The printer does not say: the locale's paper with common margins.
    Paper a4 = A4Paper();
    Paper letter = LetterPaper();
    bool letterFirst = LocalePaper().name == letter.name;
    papers = letterFirst ? std::vector<Paper>{letter, a4} : std::vector<Paper>{a4, letter};
  }
  return papers;
}

}  // namespace tsy::print
