#pragma once
// Objects that can copy themselves from and to other objects.

#include <string>

namespace fw {

class TPersistent {
public:
    TPersistent() = default;
    TPersistent(const TPersistent&) = delete;
    TPersistent& operator=(const TPersistent&) = delete;
    virtual ~TPersistent() = default;

    // Name of the class, as the assignment error shows it ("TBitmap").
    virtual std::string ClassName() const { return "TPersistent"; }

    // Takes the contents of source (null allowed). The default hands over to source->CopyTo(*this);
    // with a null source it raises the assignment error.
    virtual void CopyFrom(const TPersistent* source);

    // Copies this object into dest, for destinations that do not know this class; the default
    // raises the assignment error.
    virtual void CopyTo(TPersistent& dest) const;
};

}  // namespace fw
