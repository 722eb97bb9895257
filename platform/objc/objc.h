// The object runtime's basic types, shaped after the Objective-C runtime so that
// code written against it reads the same as on the device.
#pragma once

#include <memory>

class ObjcClass;
struct ObjcSelector;
struct ObjcMethod;
class NSObject;

// The C-level view of an object: what method entry points receive and return.
using id = NSObject*;
using Class = ObjcClass*;
using SEL = const ObjcSelector*;
using Method = const ObjcMethod*;
using IMP = void (*)();

// Ownership: strong references are shared pointers, delegates and back-pointers weak.
template <class T = NSObject>
using Ref = std::shared_ptr<T>;
template <class T = NSObject>
using WeakRef = std::weak_ptr<T>;
