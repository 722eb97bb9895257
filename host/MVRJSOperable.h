#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

// A native object a page drives by name ("setZoom" calls the object's "setZoomJS:"). Each
// class lists the operations it offers in its own table; a name missing there (or in the
// tables of its bases, which `Table::parent` chains) is refused, so a page reaches nothing
// else of the object.
class MVRJSOperable {
 public:
  using Json = nlohmann::ordered_json;
  virtual ~MVRJSOperable() = default;

  // The operation's answer (null when it has none), or nothing when the object offers no
  // operation of that name.
  virtual std::optional<Json> performJSOperation(const std::string& op, const Json& args) = 0;

  // The table of a class `C`: operation name -> member taking the page's argument array.
  template <class C>
  struct Table {
    using Op = Json (C::*)(const Json& args);
    std::map<std::string, Op> ops;
    std::optional<Json> perform(C& object, const std::string& op, const Json& args) const {
      auto found = ops.find(op);
      if (found == ops.end()) return std::nullopt;
      return (object.*(found->second))(args.is_array() ? args : Json::array());
    }
  };
};

// A plugin that keeps page-created native objects by the page's id for them.
class MVRNativeObjectTable {
 public:
  virtual ~MVRNativeObjectTable() = default;
  virtual MVRJSOperable* nativeObjectForUUID(const std::string& uuid) = 0;
};
