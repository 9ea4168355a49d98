// A service's manual page in the source tree (packaging/), held against the table of its options:
// the page's entries of options, in its OPTIONS and MAINTENANCE sections, are the table's in its
// order, each with the same value and beginning with the table's text as a sentence ("Port to
// listen on (default 23005).") that the page may follow with more of its own. --help is the
// page's to word.
#pragma once

#include <string>
#include <vector>

#include "tools/common/ServiceOptions.h"

struct ManualEntry {
  std::string name;
  std::string value;
  std::string text;  // its markup taken out
};

// The entries of the page of that name (".TP" and a tag ".B --flag" or ".BI --name " VALUE""),
// each up to the next entry, paragraph or section; empty when the page cannot be read.
std::vector<ManualEntry> manualEntries(const std::string& page);

// Where the page and the table disagree, one line each; empty when they agree.
std::string manualDisagreement(const std::string& page, const std::vector<ServiceOptions::Entry>& table);
