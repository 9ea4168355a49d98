// A multipart/form-data body read as it arrives, in pieces of any size (one byte at a time too),
// into a WebForm: each part's header block gives the part's name and file name, its bytes up to
// the next delimiter are the part's data. Every buffer it keeps is bounded: the preamble, a part's
// header block and the tail that may still begin a delimiter; the work per byte is bounded by the
// boundary's length, which the boundary's own bound keeps short.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

class WebForm;

class MultipartReader {
 public:
  // The most that RFC 2046 allows, and far more than any sender of ours uses.
  static constexpr size_t MAX_BOUNDARY = 70;
  // A part's header block: its Content-Disposition and Content-Type lines.
  static constexpr size_t MAX_PART_HEADER = 1024;
  // What may stand before the first delimiter (the game sends nothing there).
  static constexpr size_t MAX_PREAMBLE = 1024;

  enum class Type { FORM, NOT_A_FORM, BAD_BOUNDARY };
  // The boundary of a Content-Type value: FORM with *boundary set for multipart/form-data with a
  // boundary of 1 to MAX_BOUNDARY characters of those RFC 2046 allows.
  static Type typeOf(const std::string& contentType, std::string* boundary);

  MultipartReader(const std::string& boundary, WebForm& form);
  MultipartReader(const MultipartReader&) = delete;
  MultipartReader& operator=(const MultipartReader&) = delete;

  // The next bytes of the body. Once the form is refused the rest is passed over.
  void add(const char* data, size_t size);
  // The body has ended: the form is finished when its closing delimiter came, else refused.
  void finish();

 private:
  enum class State { PREAMBLE, AFTER_DELIMITER, HEADERS, DATA, EPILOGUE, DONE };

  void run();
  bool afterDelimiter();
  bool headers();
  void data();
  void fail(int status, const std::string& reason);
  size_t findDelimiter() const;

  WebForm& form;
  const std::string delimiter;  // CR LF "--" boundary
  // Linear in what it searches, whatever the bytes: no input makes the search slow.
  const std::boyer_moore_searcher<std::string::const_iterator> searcher;
  std::string held;  // bytes not yet taken
  size_t preamble = 0;
  State state = State::PREAMBLE;
};
