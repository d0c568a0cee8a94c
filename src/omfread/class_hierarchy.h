// Parent links of the OMF 2 classes, for "is a" tests. Standard classes come from a built-in
// table; classes a file defines itself (e.g. a private mob subclass) come from the file's class
// dictionary and take precedence.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace omfread {

class ClassHierarchy {
  public:
    // The parent of a standard class ("" for the root OOBJ and for unknown classes).
    static std::string_view StandardParent(std::string_view cls);

    // Records a class described by the file. An empty parent leaves the standard link in place.
    void Define(const std::string& cls, const std::string& parent);
    // The parent of `cls`: the file's own entry first, then the standard table.
    std::string_view Parent(std::string_view cls) const;
    // The nearest standard class `cls` is or derives from ("" when none): the class itself for
    // a standard class, the standard ancestor of a class the file defines.
    std::string_view StandardBase(std::string_view cls) const;
    // True when `cls` is `ancestor` or derives from it. Loops in the file's dictionary end the
    // walk instead of hanging it.
    bool IsA(std::string_view cls, std::string_view ancestor) const;

  private:
    std::unordered_map<std::string, std::string> defined_;
};

} // namespace omfread
