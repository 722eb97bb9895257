/*
 * Implements the root class's identity and lookup queries and publishes them as runtime methods.
 * Members are bound directly where their signature fits; the free functions adapt the calls whose
 * receiver is a class or whose argument needs converting. Questions about an object start from
 * isa(), so for a class object they run against its metaclass.
 */
#include "platform/objc/NSObject.h"

#include "platform/objc/ClassBuilder.h"
#include "platform/objc/NSMethodSignature.h"

namespace {
Ref<NSObject> allocInstance(Class cls) {
  return class_createInstance(cls);
}

Ref<NSObject> newInstance(Class cls) {
  Ref<NSObject> object = class_createInstance(cls);
  // The result is whatever init returns, which an override may make a different object from the
  // one allocated.
  return object == nullptr ? nullptr : object->init();
}

Class classOfClass(Class cls) {
  return cls;
}
Class superclassOfClass(Class cls) {
  return class_getSuperclass(cls);
}

bool instancesRespond(Class cls, SEL sel) {
  return class_respondsToSelector(cls, sel);
}

bool respondsTo(NSObject* self, SEL sel) {
  return self->respondsToSelector(sel);
}

bool conformsTo(NSObject* self, id protocol) {
  // The argument arrives as a plain id; anything that is not a Protocol becomes null here.
  return self->conformsToProtocol(dynamic_cast<Protocol*>(protocol));
}

Ref<NSMethodSignature> signatureFor(NSObject* self, SEL sel) {
  return NSMethodSignature::signatureWithObjCTypes(
      method_getTypeEncoding(objc_lookUpMethod(self, sel)));
}

Ref<NSMethodSignature> instanceSignatureFor(Class cls, SEL sel) {
  return NSMethodSignature::signatureWithObjCTypes(
      method_getTypeEncoding(class_getInstanceMethod(cls, sel)));
}
}  // namespace

Class NSObject::class_() {
  // Written out rather than through OBJC_IMPLEMENT because the root has no superclass to register
  // first.
  static const Class cls = ClassBuilder<NSObject>::build("NSObject", nullptr);
  return cls;
}

namespace {
[[maybe_unused]] const Class NSObjectRegisteredAtLoad = NSObject::class_();
}

void NSObject::describeClass(ClassBuilder<NSObject>& builder) {
  builder.scriptVisible()
      .scriptMethod<&NSObject::init>("init")
      .scriptMethod<&NSObject::getClass>("class")
      .scriptMethod<&NSObject::isKindOfClass>("isKindOfClass:")
      .scriptMethod<&NSObject::isMemberOfClass>("isMemberOfClass:")
      .scriptFunction<&respondsTo>("respondsToSelector:")
      .scriptFunction<&conformsTo>("conformsToProtocol:")
      .scriptMethod<&NSObject::description>("description")
      .function<&signatureFor>("methodSignatureForSelector:")
      .scriptClassFunction<&allocInstance>("alloc")
      .scriptClassFunction<&newInstance>("new")
      .scriptClassFunction<&classOfClass>("class")
      .scriptClassFunction<&superclassOfClass>("superclass")
      .scriptClassFunction<&instancesRespond>("instancesRespondToSelector:")
      .classFunction<&instanceSignatureFor>("instanceMethodSignatureForSelector:");
}

Ref<NSObject> NSObject::init() {
  // Needs an existing shared owner, so init cannot be called from a constructor.
  return shared_from_this();
}

bool NSObject::isKindOfClass(Class cls) const {
  // Starts at the object's own class, so an exact match counts; a null cls matches nothing and
  // gives false.
  for (Class each = isa(); each != nullptr; each = each->superclass()) {
    if (each == cls) return true;
  }
  return false;
}

bool NSObject::isMemberOfClass(Class cls) const {
  return isa() == cls;
}

bool NSObject::respondsToSelector(SEL sel) const {
  // A miss is cached by lookUp too, so repeated negative answers also avoid the lock.
  return sel != nullptr && isa()->lookUp(sel) != nullptr;
}

bool NSObject::conformsToProtocol(const Protocol* protocol) const {
  return class_conformsToProtocol(isa(), const_cast<Protocol*>(protocol));
}

std::string NSObject::description() const {
  return "<" + isa()->name() + ">";
}
