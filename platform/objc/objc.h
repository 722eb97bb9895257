// The object runtime's basic types, shaped after the Objective-C runtime so that
// code written against it reads the same as on the device.
#pragma once

#include <memory>

struct objc_class;
struct objc_selector;
class NSObject;

// The C-level view of an object: what method entry points receive and return.
using id = NSObject*;
using Class = objc_class*;
using SEL = const objc_selector*;
using IMP = void (*)();

// Ownership: strong references are shared pointers, delegates and back-pointers weak.
template <class T = NSObject>
using Ref = std::shared_ptr<T>;
template <class T = NSObject>
using WeakRef = std::weak_ptr<T>;
