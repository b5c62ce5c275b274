#include "XmlQueryCache.hpp"

#include "RuntimeError.hpp"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace sheetforge {
namespace {

// The variable set must outlive its query and keep its address, so both live
// together in one heap entry that never moves.
struct CachedQuery {
    pugi::xpath_variable_set variables;
    std::vector<pugi::xpath_variable*> slots;  // in the order of the caller's vars
    std::unique_ptr<pugi::xpath_query> query;
};

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

using QueryCache = std::unordered_map<std::string, std::unique_ptr<CachedQuery>, TextHash, std::equal_to<>>;

// The engine asks a few dozen distinct queries; a client of the public reader
// may build a new query text for every call. Past this many the cache starts
// over, so such a client cannot grow it without bound.
constexpr std::size_t kMaxCachedQueries = 4096;

QueryCache& Cache() {
    thread_local QueryCache cache;
    return cache;
}

bool IsNumber(const XPathVar& var) { return std::holds_alternative<double>(var.value); }

// The same text with other variable names or types is another query.
std::string_view CacheKey(std::string_view text, XPathVars vars) {
    thread_local std::string key;
    key.assign(text);
    for (const XPathVar& var : vars) {
        key += '\0';
        key += var.name;
        key += IsNumber(var) ? 'n' : 's';
    }
    return key;
}

std::unique_ptr<CachedQuery> Compile(std::string_view text, XPathVars vars) {
    auto entry = std::make_unique<CachedQuery>();
    for (const XPathVar& var : vars) {
        pugi::xpath_variable* slot = entry->variables.add(
            std::string(var.name).c_str(), IsNumber(var) ? pugi::xpath_type_number : pugi::xpath_type_string);
        if (!slot)
            automation::Raise(automation::kInvalidProcedureCall, "invalid XPath variable $" + std::string(var.name));
        entry->slots.push_back(slot);
    }
    try {
        entry->query = std::make_unique<pugi::xpath_query>(std::string(text).c_str(), &entry->variables);
    } catch (const pugi::xpath_exception& e) {
        automation::Raise(automation::kInvalidProcedureCall,
                          "invalid XPath query '" + std::string(text) + "': " + e.what());
    }
    if (!*entry->query)
        automation::Raise(automation::kInvalidProcedureCall,
                          "invalid XPath query '" + std::string(text) + "': " + entry->query->result().description());
    return entry;
}

void Bind(CachedQuery& entry, XPathVars vars) {
    thread_local std::string text;  // pugixml wants terminated strings
    std::size_t i = 0;
    for (const XPathVar& var : vars) {
        pugi::xpath_variable* slot = entry.slots[i++];
        if (IsNumber(var)) {
            slot->set(std::get<double>(var.value));
        } else {
            text.assign(std::get<std::string_view>(var.value));
            slot->set(text.c_str());
        }
    }
}

}  // namespace

const pugi::xpath_query& CompiledQuery(std::string_view text, XPathVars vars) {
    QueryCache& cache = Cache();
    std::string_view key = CacheKey(text, vars);
    auto found = cache.find(key);
    if (found == cache.end()) {
        std::unique_ptr<CachedQuery> compiled = Compile(text, vars);
        if (cache.size() >= kMaxCachedQueries) cache.clear();
        found = cache.emplace(std::string(key), std::move(compiled)).first;
    }
    Bind(*found->second, vars);
    return *found->second->query;
}

std::size_t CompiledQueryCount() { return Cache().size(); }

}  // namespace sheetforge
