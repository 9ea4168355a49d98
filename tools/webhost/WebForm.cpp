/*
 * Gathers the fields of one form post and checks each against a fixed set of rules. The calls
 * follow the body: beginPart() for a part's header, addData() for its bytes in as many pieces as
 * come, finish() at the end. `current` is the rule of the open part and null outside one. The
 * first failure sets the status; from then on these three return false at once, and a later
 * refusal replaces neither status nor text.
 */
#include "tools/webhost/WebForm.h"

#include <algorithm>

#include "tools/webhost/HttpStatus.h"

namespace {

// A sender's name as a refusal quotes it: printable ASCII, cut short.
std::string quoted(const std::string& name) {
  constexpr size_t kShown = 40;
  std::string shown;
  for (size_t i = 0; i < name.size() && i < kShown; ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    shown += c >= 32 && c < 127 ? static_cast<char>(c) : '?';
  }
  if (name.size() > kShown) shown += "...";
  return "\"" + shown + "\"";
}

}  // namespace

WebForm::WebForm(std::vector<Rule> rules) : rules(std::move(rules)) {}

const WebForm::Rule* WebForm::ruleFor(const std::string& name) const {
  for (const Rule& r : rules)
    if (name == r.name) return &r;
  return nullptr;
}

bool WebForm::fail(int httpStatus, const std::string& text) {
  if (status == 0) {
    status = httpStatus;
    reason = text;
  }
  current = nullptr;
  return false;
}

void WebForm::refuse(int httpStatus, const std::string& text) {
  fail(httpStatus, text);
}

bool WebForm::beginPart(const std::string& name, const std::string& fileName) {
  if (refused()) return false;
  if (name.size() > MAX_NAME || fileName.size() > MAX_NAME)
    return fail(http_status::BAD_REQUEST, "A part's name is too long.");
  const Rule* rule = ruleFor(name);
  if (rule == nullptr) return fail(http_status::BAD_REQUEST, "The form has no field " + quoted(name) + ".");
  if (find(name) != nullptr)
    return fail(http_status::BAD_REQUEST, "The field " + quoted(name) + " came twice.");
  // A part without a file name counts as text, so a file field sent with an empty one is refused.
  const bool file = !fileName.empty();
  if (file != rule->file)
    return fail(http_status::BAD_REQUEST,
                "The field " + quoted(name) + (rule->file ? " must be a file." : " must be text."));
  Field& field = fields.emplace_back();
  field.name = name;
  field.file = file;
  current = rule;
  return true;
}

bool WebForm::addData(const char* data, size_t size) {
  if (refused()) return false;
  if (current == nullptr || fields.empty()) return fail(http_status::BAD_REQUEST, "Data outside a part.");
  std::string& held = fields.back().data;
  // Held data never exceeds maxBytes, so the subtraction cannot wrap, as a sum with a huge size
  // could. With 60 of 64 bytes held, 4 more pass and 5 are refused.
  if (size > current->maxBytes - held.size())
    return fail(http_status::TOO_LARGE, "The field " + quoted(current->name) + " is larger than " +
                                            std::to_string(current->maxBytes) + " bytes.");
  held.append(data, size);
  return true;
}

bool WebForm::finish() {
  if (refused()) return false;
  current = nullptr;
  if (fields.empty()) return fail(http_status::BAD_REQUEST, "The form is empty.");
  // Only presence is checked: a required field with no bytes passes.
  for (const Rule& r : rules)
    if (r.required && find(r.name) == nullptr)
      return fail(http_status::BAD_REQUEST, "The field " + quoted(r.name) + " is missing.");
  complete = true;
  return true;
}

// The pointer leads into `fields`, and a later beginPart() may move them.
const WebForm::Field* WebForm::find(const std::string& name) const {
  auto it = std::find_if(fields.begin(), fields.end(), [&](const Field& f) { return f.name == name; });
  return it == fields.end() ? nullptr : &*it;
}
