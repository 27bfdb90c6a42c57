#include "platform/toolkit/MimeType.h"

#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "platform/base/Latin1.h"

namespace {

using Table = std::unordered_map<std::string, std::string>;

struct BuiltinType {
    const char *extension;
    const char *type;
};

// The types the program itself names, so they hold whatever the system
// table says or lacks.
constexpr BuiltinType builtin_types[] = {
    {"html", "text/html"},  {"htm", "text/html"},   {"shtml", "text/html"},
    {"txt", "text/plain"},  {"text", "text/plain"}, {"gif", "image/gif"},
    {"jpg", "image/jpeg"},  {"jpeg", "image/jpeg"}, {"jpe", "image/jpeg"},
    {"png", "image/png"},   {"bin", "application/octet-stream"},
};

struct SystemTable {
    std::mutex lock;
    std::shared_ptr<const Table> table;  // NULL until loaded
};

SystemTable &system_table()
{
    static SystemTable instance;
    return instance;
}

std::string lower(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        c = static_cast<char>(ToLower(static_cast<UBYTE>(c)));
    return out;
}

bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::shared_ptr<const Table> read_table(CONST_STRPTR path, LONG &count)
{
    auto table = std::make_shared<Table>();
    count = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        count = -1;
        return table;
    }
    std::string line;
    while (std::getline(in, line)) {
        size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.resize(hash);
        std::string_view rest(line);
        std::string_view type;
        while (!rest.empty()) {
            while (!rest.empty() && is_blank(rest.front()))
                rest.remove_prefix(1);
            size_t end = 0;
            while (end < rest.size() && !is_blank(rest[end]))
                end++;
            std::string_view word = rest.substr(0, end);
            rest.remove_prefix(end);
            if (word.empty())
                break;
            if (type.empty()) {
                type = word;
                if (type.find('/') == std::string_view::npos || type.size() >= MIMETYPE_MAX)
                    break;  // not a type line, or a type no caller could take
                continue;
            }
            // The first line naming an extension wins, as in the file's own use.
            if (table->emplace(lower(word), std::string(type)).second)
                count++;
        }
    }
    return table;
}

std::shared_ptr<const Table> current_table()
{
    SystemTable &system = system_table();
    std::lock_guard<std::mutex> guard(system.lock);
    if (!system.table) {
        LONG count;
        system.table = read_table(MIMETYPE_SYSTEM_TABLE, count);
    }
    return system.table;
}

// The extension of the name's file part, lower-cased; empty when it has none.
std::string extension_of(CONST_STRPTR name)
{
    std::string_view path(name);
    size_t cut = path.find_last_of("/:");
    std::string_view file = cut == std::string_view::npos ? path : path.substr(cut + 1);
    size_t dot = file.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return {};
    return lower(file.substr(dot + 1));
}

const char *builtin_type(const std::string &extension)
{
    for (const BuiltinType &entry : builtin_types) {
        if (extension == entry.extension)
            return entry.type;
    }
    return nullptr;
}

}  // namespace

bool MimeType_Lookup(CONST_STRPTR name, std::string &type)
{
    if (!name)
        return false;
    std::string extension = extension_of(name);
    if (extension.empty())
        return false;
    // The built-in types win, so the system table (some thousand lines) is
    // read only for a name they do not know: a page from file: needs none.
    if (const char *found = builtin_type(extension)) {
        type = found;
        return true;
    }
    std::shared_ptr<const Table> table = current_table();
    auto it = table->find(extension);
    if (it == table->end())
        return false;
    type = it->second;
    return true;
}

LONG MimeType_FromName(CONST_STRPTR name, STRPTR buffer, size_t size)
{
    std::string type;
    if (!buffer || !MimeType_Lookup(name, type) || type.size() + 1 > size)
        return 0;
    std::memcpy(buffer, type.c_str(), type.size() + 1);
    return 1;
}

LONG MimeType_LoadTable(CONST_STRPTR path)
{
    LONG count = -1;
    std::shared_ptr<const Table> table = path ? read_table(path, count) : std::make_shared<Table>();
    SystemTable &system = system_table();
    std::lock_guard<std::mutex> guard(system.lock);
    system.table = std::move(table);
    return count;
}
