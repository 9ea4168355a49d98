/*
 * Splits a form body into parts with a state machine that consumes bytes as they arrive. add
 * appends to the held buffer and run moves through preamble, delimiter line, header block and
 * data, going back to the delimiter line after each part, until the bytes run out or the form
 * ends. Part names and data go straight to the WebForm, which can stop the reading by returning
 * false. finish must follow the last add, since it decides whether the body was complete.
 */
#include "tools/webhost/MultipartReader.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "tools/webhost/HeaderText.h"
#include "tools/webhost/HttpStatus.h"
#include "tools/webhost/WebForm.h"

namespace {

using header_text::trimmed;

const char kMalformed[] = "The form is malformed.";

bool equalsIgnoringCase(const std::string& a, const char* b) {
  return a.size() == std::strlen(b) && strncasecmp(a.data(), b, a.size()) == 0;
}

// The parameters of a header value after its first item ("form-data; name=x; filename="y""),
// each as a lower-case name and its value, a quoted one unquoted. False when a quote is not closed.
bool parameters(const std::string& value, std::string* first,
                std::vector<std::pair<std::string, std::string>>* params) {
  // Without a semicolon the whole value is the first item and the loop never runs.
  size_t at = value.find(';');
  *first = trimmed(value.substr(0, at));
  while (at != std::string::npos) {
    ++at;
    while (at < value.size() && (value[at] == ' ' || value[at] == '\t')) ++at;
    const size_t equals = value.find('=', at);
    // Text left without an equals sign passes if it is blank, so a trailing semicolon is accepted.
    if (equals == std::string::npos) return trimmed(value.substr(at)).empty();
    std::string name = trimmed(value.substr(at, equals - at));
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(tolower(c)); });
    at = equals + 1;
    while (at < value.size() && (value[at] == ' ' || value[at] == '\t')) ++at;
    std::string text;
    if (at < value.size() && value[at] == '"') {
      bool closed = false;
      for (++at; at < value.size(); ++at) {
        // A backslash makes the next character literal, so an escaped quote does not end the
        // value.
        if (value[at] == '\\' && at + 1 < value.size()) {
          text += value[++at];
        } else if (value[at] == '"') {
          closed = true;
          ++at;
          break;
        } else {
          text += value[at];
        }
      }
      if (!closed) return false;
      // Anything between the closing quote and the next semicolon is dropped.
      at = value.find(';', at);
    } else {
      const size_t end = value.find(';', at);
      text = trimmed(value.substr(at, end == std::string::npos ? std::string::npos : end - at));
      at = end;
    }
    params->emplace_back(std::move(name), std::move(text));
  }
  return true;
}

}  // namespace

MultipartReader::Type MultipartReader::typeOf(const std::string& contentType, std::string* boundary) {
  std::string type;
  std::vector<std::pair<std::string, std::string>> params;
  const bool parsed = parameters(contentType, &type, &params);
  // The type is judged before the parse result: parameters sets the first item before it can fail,
  // so another content type with an unclosed quote is still NOT_A_FORM.
  if (!equalsIgnoringCase(type, "multipart/form-data")) return Type::NOT_A_FORM;
  if (!parsed) return Type::BAD_BOUNDARY;
  for (const auto& [name, value] : params) {
    // The first boundary parameter decides, even when it is a bad one and another follows.
    if (name != "boundary") continue;
    static const char kAllowed[] =
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz'()+_,-./:=? ";
    if (value.empty() || value.size() > MAX_BOUNDARY || value.back() == ' ' ||
        value.find_first_not_of(kAllowed) != std::string::npos)
      return Type::BAD_BOUNDARY;
    *boundary = value;
    return Type::FORM;
  }
  return Type::BAD_BOUNDARY;
}

// The body is read as if a line break stood before it: the first delimiter may then open the body.
MultipartReader::MultipartReader(const std::string& boundary, WebForm& form)
    : form(form),
      delimiter("\r\n--" + boundary),
      searcher(delimiter.begin(), delimiter.end()),
      held("\r\n") {}

// The searcher holds iterators into delimiter, so delimiter must be declared before it and stay
// unchanged; copying a reader would leave them pointing into the other object.
size_t MultipartReader::findDelimiter() const {
  const auto at = std::search(held.begin(), held.end(), searcher);
  return at == held.end() ? std::string::npos : static_cast<size_t>(at - held.begin());
}

void MultipartReader::fail(int status, const std::string& reason) {
  form.refuse(status, reason);
  held.clear();
  state = State::DONE;
}

void MultipartReader::add(const char* bytes, size_t size) {
  // The form may have been refused since the last call; without this check the bytes would still
  // be buffered and parsed.
  if (form.refused()) state = State::DONE;
  if (state == State::DONE || state == State::EPILOGUE) return;
  held.append(bytes, size);
  run();
}

// Loops while a step made progress. A step that needs more bytes leaves its state as it is, and
// the next add resumes there.
void MultipartReader::run() {
  for (bool more = true; more;) {
    switch (state) {
      case State::PREAMBLE: {
        const size_t at = findDelimiter();
        if (at == std::string::npos) {
          // Whatever cannot be the start of a delimiter is preamble, passed over.
          const size_t keep = std::min(held.size(), delimiter.size() - 1);
          // With boundary "abc" the delimiter has 7 characters, so up to 6 held bytes may be its
          // beginning and stay; the rest is counted and dropped.
          preamble += held.size() - keep;
          held.erase(0, held.size() - keep);
          if (preamble > MAX_PREAMBLE) fail(http_status::BAD_REQUEST, kMalformed);
          return;
        }
        preamble += at;
        if (preamble > MAX_PREAMBLE) return fail(http_status::BAD_REQUEST, kMalformed);
        held.erase(0, at + delimiter.size());
        state = State::AFTER_DELIMITER;
        break;
      }
      case State::AFTER_DELIMITER:
        more = afterDelimiter();
        break;
      case State::HEADERS:
        more = headers();
        break;
      case State::DATA:
        data();
        // data leaves its state on a delimiter or when the form stops the reading; otherwise it
        // has taken all it can for now.
        more = state != State::DATA;
        break;
      case State::EPILOGUE:
        held.clear();
        return;
      case State::DONE:
        return;
    }
  }
}

// After a delimiter: "--" closes the form, else blanks may pad the line before its CR LF.
bool MultipartReader::afterDelimiter() {
  // A lone "-" falls through to the length check below, which waits for the second character.
  if (held.size() >= 2 && held.compare(0, 2, "--") == 0) {
    state = State::EPILOGUE;
    return true;
  }
  const size_t end = held.find_first_not_of(" \t");
  if (end == std::string::npos || held.size() - end < 2) {
    // Bounds the blanks that a sender can pile up after a delimiter.
    if (held.size() > MAX_PART_HEADER) fail(http_status::BAD_REQUEST, kMalformed);
    return false;
  }
  if (held.compare(end, 2, "\r\n") != 0) {
    fail(http_status::BAD_REQUEST, kMalformed);
    return false;
  }
  // The delimiter line's own CR LF stays: an empty header block then ends at the first CR LF CR LF.
  held.erase(0, end);
  state = State::HEADERS;
  return true;
}

bool MultipartReader::headers() {
  const size_t end = held.find("\r\n\r\n");
  if (end == std::string::npos) {
    if (held.size() > MAX_PART_HEADER) fail(http_status::BAD_REQUEST, "A part's header is too long.");
    return false;
  }
  // The block may arrive complete in one piece, so its length is checked here as well as while
  // waiting for its end.
  if (end > MAX_PART_HEADER) {
    fail(http_status::BAD_REQUEST, "A part's header is too long.");
    return false;
  }
  std::string name, fileName;
  bool named = false;
  // Starts after the delimiter line's CR LF. For CR LF "A: b" CR LF CR LF, end is 6: the line
  // spans 2 to 6, and at becomes 8, which is end + 2, and stops the loop.
  for (size_t at = 2; at < end + 2;) {
    const size_t next = held.find("\r\n", at);
    const std::string line = held.substr(at, next - at);
    at = next + 2;
    const size_t colon = line.find(':');
    if (colon == std::string::npos) {
      fail(http_status::BAD_REQUEST, kMalformed);
      return false;
    }
    // Other headers need no more than a colon. Once a name is known, further Content-Disposition
    // lines are passed over.
    if (!equalsIgnoringCase(trimmed(line.substr(0, colon)), "Content-Disposition") || named) continue;
    std::string disposition;
    std::vector<std::pair<std::string, std::string>> params;
    if (!parameters(line.substr(colon + 1), &disposition, &params) ||
        !equalsIgnoringCase(disposition, "form-data")) {
      fail(http_status::BAD_REQUEST, kMalformed);
      return false;
    }
    for (const auto& [key, value] : params) {
      if (key == "name" && !named) {
        name = value;
        named = true;
      } else if (key == "filename" && fileName.empty()) {
        fileName = value;
      }
    }
  }
  if (!named) {
    fail(http_status::BAD_REQUEST, "A part has no name.");
    return false;
  }
  held.erase(0, end + 4);
  // The reader stops here without refusing the form itself; if the form is not refused by then,
  // finish does it.
  if (!form.beginPart(name, fileName)) {
    state = State::DONE;
    held.clear();
    return false;
  }
  state = State::DATA;
  return true;
}

void MultipartReader::data() {
  const size_t at = findDelimiter();
  if (at == std::string::npos) {
    // All but the tail that may still begin a delimiter is the part's.
    const size_t keep = std::min(held.size(), delimiter.size() - 1);
    // With a 7-character delimiter and 10 bytes held, 4 go to the form and 6 wait.
    const size_t take = held.size() - keep;
    if (take > 0 && !form.addData(held.data(), take)) {
      state = State::DONE;
      held.clear();
      return;
    }
    held.erase(0, take);
    return;
  }
  if (at > 0 && !form.addData(held.data(), at)) {
    state = State::DONE;
    held.clear();
    return;
  }
  // The delimiter begins with CR LF, so the line break before it is never part of the data.
  held.erase(0, at + delimiter.size());
  state = State::AFTER_DELIMITER;
}

// An earlier refusal keeps its own status and reason. A body that ended before the closing
// delimiter is refused, even if its parts had already reached the form.
void MultipartReader::finish() {
  if (form.refused()) return;
  if (state == State::EPILOGUE) {
    form.finish();
    return;
  }
  form.refuse(http_status::BAD_REQUEST, kMalformed);
}
