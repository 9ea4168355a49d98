// One form post as it arrives, part by part from the multipart reader: only the
// fields its path takes, each at most once, of its kind (text or file) and within its size. The
// first part it cannot take ends the reading with the refusal's status and text.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class WebForm {
 public:
  struct Rule {
    const char* name;
    bool file;  // a file part (its header names a file) or a text field
    size_t maxBytes;
    bool required;
  };

  struct Field {
    std::string name;
    bool file = false;
    std::string data;
  };

  // Part names and file names are the sender's: longer ones are refused.
  static constexpr size_t MAX_NAME = 255;

  explicit WebForm(std::vector<Rule> rules);

  // A part's header; false when the form cannot take such a part.
  bool beginPart(const std::string& name, const std::string& fileName);
  // Bytes of the part begun last; false past its bound.
  bool addData(const char* data, size_t size);
  // The whole body has been read: false when a field the form needs is missing or it holds none.
  bool finish();
  // Ends the reading from outside (a malformed body, a time-out).
  void refuse(int status, const std::string& reason);

  bool refused() const { return status != 0; }
  // Read whole and taken: finish() held.
  bool isComplete() const { return complete; }
  int refusalStatus() const { return status; }
  const std::string& refusalText() const { return reason; }

  // The field of that name, or null.
  const Field* find(const std::string& name) const;
  const std::vector<Field>& getFields() const { return fields; }

 private:
  const Rule* ruleFor(const std::string& name) const;
  bool fail(int httpStatus, const std::string& text);

  std::vector<Rule> rules;
  std::vector<Field> fields;
  const Rule* current = nullptr;
  int status = 0;
  std::string reason;
  bool complete = false;
};
