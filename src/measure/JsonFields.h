#pragma once
// Reading the fields of a JSON document written by this program (a report,
// a validation child's state), each field checked for its kind. The first
// missing or mistyped field names itself by its path, like
// "combinations[2].name", and every read after it does nothing, so a
// reader states what it reads in order and looks at the error once.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

// Read into std::map objects: an ordered object grows a vector of
// (const key, value) pairs, and that reallocation copies each value deeply,
// recursion a hostile document can nest past the stack.
using ReadJson = nlohmann::json;

// The document in text, or nothing with error set to nlohmann's message
// without its "[json.exception...]" tag, on one line.
std::optional<ReadJson> parseJson(const std::string& text, std::string& error);
// What an exception of the parser or the reader says, as parseJson puts it.
std::string jsonFailureText(const std::exception& failure);

class FieldReader {
public:
    FieldReader(const ReadJson& object, std::string path, std::string& error);

    // The field when it is there and of its kind (isKind), else nothing,
    // the error naming what was wanted (kind: "a string").
    const ReadJson* field(const char* key, bool (ReadJson::*isKind)() const noexcept, const char* kind);

    void text(const char* key, std::string& target);
    void flag(const char* key, bool& target);
    void number(const char* key, double& target);
    // A duration or a count: a number of 0 or more.
    void amount(const char* key, double& target);
    // A figure that may be null (not measured).
    void amountOrNull(const char* key, std::optional<double>& target);
    // A whole number of 0 or more that fits target.
    template <typename Whole>
    void whole(const char* key, Whole& target)
    {
        static_assert(std::is_integral_v<Whole>, "a whole number");
        std::uint64_t value = 0;
        if (nonNegative(key, value, static_cast<std::uint64_t>(std::numeric_limits<Whole>::max())))
            target = static_cast<Whole>(value);
    }
    void texts(const char* key, std::vector<std::string>& target);

    const ReadJson* object(const char* key);
    const ReadJson* array(const char* key);

    std::string path(const char* key) const;

    // Whether an optional field is there: the fields added later are
    // missing from older documents.
    bool has(const char* key) const;

    std::string& error() const { return error_; }

private:
    bool nonNegative(const char* key, std::uint64_t& target, std::uint64_t largest);

    const ReadJson& object_;
    std::string path_;
    std::string& error_;
};

// An array of objects, each read by readItem with a FieldReader at its own
// path, like "combinations[0].gpuPassMs[1]".
template <typename ReadItem>
void readObjects(FieldReader& fields, const char* key, ReadItem readItem)
{
    const ReadJson* items = fields.array(key);
    if (!items)
        return;
    std::string& error = fields.error();
    for (std::size_t i = 0; i < items->size() && error.empty(); ++i) {
        std::string itemPath = fields.path(key) + "[" + std::to_string(i) + "]";
        if (!(*items)[i].is_object()) {
            error = "'" + itemPath + "' should be an object";
            return;
        }
        FieldReader item((*items)[i], itemPath, error);
        readItem(item);
    }
}

// The same reads for the fields a document may lack (added later, or
// written only when they say something): a missing field leaves its target
// as it was, a present one is checked as ever.
class OptionalFields {
public:
    explicit OptionalFields(FieldReader& fields)
        : fields(fields)
    {
    }

    void text(const char* key, std::string& target)
    {
        if (fields.has(key))
            fields.text(key, target);
    }
    void flag(const char* key, bool& target)
    {
        if (fields.has(key))
            fields.flag(key, target);
    }
    void number(const char* key, double& target)
    {
        if (fields.has(key))
            fields.number(key, target);
    }
    void texts(const char* key, std::vector<std::string>& target)
    {
        if (fields.has(key))
            fields.texts(key, target);
    }
    template <typename Whole>
    void whole(const char* key, Whole& target)
    {
        if (fields.has(key))
            fields.whole(key, target);
    }
    template <typename ReadItem>
    void objects(const char* key, ReadItem readItem)
    {
        if (fields.has(key))
            readObjects(fields, key, readItem);
    }

private:
    FieldReader& fields;
};
