/*
 * Parses JSON text and reads typed fields from it with one shared error string. Each FieldReader
 * holds an object, its path prefix and a reference to the error. Every read goes through field,
 * which returns nothing once the error is set, so the first failure sticks. Nested readers made by
 * readObjects share the same error, so one check at the end covers the whole document.
 */
#include "measure/JsonFields.h"

#include "measure/TextTable.h"

std::string jsonFailureText(const std::exception& failure)
{
    // nlohmann's messages start with an "[json.exception...]" tag.
    std::string message = failure.what();
    std::size_t tagEnd = message.find("] ");
    // Strips the tag only when the message starts with it and a "] " follows. Example:
    // "[json.exception.parse_error.101] parse error ..." becomes "parse error ...". Other messages
    // pass to singleLine unchanged.
    if (message.rfind("[json.exception.", 0) == 0 && tagEnd != std::string::npos)
        message = message.substr(tagEnd + 2);
    return singleLine(message);
}

std::optional<ReadJson> parseJson(const std::string& text, std::string& error)
{
    try {
        return ReadJson::parse(text);
    } catch (const std::exception& failure) {
        error = jsonFailureText(failure);
        return std::nullopt;
    }
}

// Keeps references to object and error, so both must outlive the reader.
FieldReader::FieldReader(const ReadJson& object, std::string path, std::string& error)
    : object_(object)
    , path_(std::move(path))
    , error_(error)
{
}

const ReadJson* FieldReader::field(const char* key, bool (ReadJson::*isKind)() const noexcept, const char* kind)
{
    // This early return is what makes every read after a failure do nothing, whatever field it
    // names.
    if (!error_.empty())
        return nullptr;
    auto found = object_.find(key);
    if (found == object_.end()) {
        error_ = "'" + path(key) + "' is missing";
        return nullptr;
    }
    if (!((*found).*isKind)()) {
        error_ = "'" + path(key) + "' should be " + kind;
        return nullptr;
    }
    // Points into object_ and stays valid only as long as that object does.
    return &*found;
}

void FieldReader::text(const char* key, std::string& target)
{
    if (const ReadJson* value = field(key, &ReadJson::is_string, "a string"))
        target = value->get<std::string>();
}

void FieldReader::flag(const char* key, bool& target)
{
    if (const ReadJson* value = field(key, &ReadJson::is_boolean, "true or false"))
        target = value->get<bool>();
}

void FieldReader::number(const char* key, double& target)
{
    if (const ReadJson* value = field(key, &ReadJson::is_number, "a number"))
        target = value->get<double>();
}

void FieldReader::amount(const char* key, double& target)
{
    // Reads into a local so that a negative number never reaches target, and a failed read leaves
    // target as it was.
    double value = 0.0;
    number(key, value);
    if (error_.empty() && value < 0.0)
        error_ = "'" + path(key) + "' should be 0 or more";
    else if (error_.empty())
        target = value;
}

void FieldReader::amountOrNull(const char* key, std::optional<double>& target)
{
    auto found = object_.find(key);
    // An explicit null clears target. A missing field or any other kind falls through to amount,
    // which reports it as missing or as not a number.
    if (error_.empty() && found != object_.end() && found->is_null()) {
        target.reset();
        return;
    }
    double value = 0.0;
    amount(key, value);
    if (error_.empty())
        target = value;
}

void FieldReader::texts(const char* key, std::vector<std::string>& target)
{
    const ReadJson* list = array(key);
    if (!list)
        return;
    // Collects into a local so that a list with one bad item, like ["a", 3], leaves target
    // unchanged.
    std::vector<std::string> read;
    for (const ReadJson& item : *list) {
        if (!item.is_string()) {
            error_ = "'" + path(key) + "' should hold strings";
            return;
        }
        read.push_back(item.get<std::string>());
    }
    target = std::move(read);
}

const ReadJson* FieldReader::object(const char* key)
{
    return field(key, &ReadJson::is_object, "an object");
}

const ReadJson* FieldReader::array(const char* key)
{
    return field(key, &ReadJson::is_array, "an array");
}

std::string FieldReader::path(const char* key) const
{
    // Example: path "combinations[2]" with key "name" gives "combinations[2].name". A top-level
    // reader gives the bare key.
    return path_.empty() ? key : path_ + "." + key;
}

bool FieldReader::has(const char* key) const
{
    // False after an error, so OptionalFields also stops reading once a read has failed.
    return error_.empty() && object_.contains(key);
}

bool FieldReader::nonNegative(const char* key, std::uint64_t& target, std::uint64_t largest)
{
    const ReadJson* value = field(key, &ReadJson::is_number_integer, "a whole number");
    if (!value)
        return false;
    // nlohmann stores a parsed non-negative integer as unsigned and a negative one as signed, so a
    // negative value fails here. A whole number written as 3.0 already failed the integer test
    // above.
    if (!value->is_number_unsigned() || value->get<std::uint64_t>() > largest) {
        error_ = "'" + path(key) + "' is out of range";
        return false;
    }
    target = value->get<std::uint64_t>();
    return true;
}
