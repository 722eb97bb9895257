// The runtime's lookup and change functions, named as on the device.
#pragma once

#include <string>
#include <vector>

#include "platform/objc/ObjcClass.h"
#include "platform/objc/ObjcSelector.h"
#include "platform/objc/Protocol.h"

// Registers a class and its metaclass; a second registration of a name answers the first.
Class objc_registerClass(const std::string& name, Class superclass, ObjcClass::Factory factory);

Class NSClassFromString(const std::string& name);
std::string NSStringFromClass(Class cls);
std::string NSStringFromSelector(SEL sel);
SEL NSSelectorFromString(const std::string& name);
std::vector<Class> objc_copyClassList();

const char* class_getName(Class cls);
Class class_getSuperclass(Class cls);
bool class_isMetaClass(Class cls);
Class objc_getMetaClass(const std::string& name);
Class object_getClass(id object);
std::string object_getClassName(id object);

Method class_getInstanceMethod(Class cls, SEL sel);
Method class_getClassMethod(Class cls, SEL sel);
bool class_respondsToSelector(Class cls, SEL sel);
// Adds a method unless the class itself already defines the selector.
bool class_addMethod(Class cls, SEL sel, IMP imp, const char* types);
// Adds the method or replaces the class's own one (what a category does on the device).
void class_replaceMethod(Class cls, SEL sel, IMP imp, const char* types);
// The class's own methods in registration order.
std::vector<Method> class_copyMethodList(Class cls);
bool class_addProtocol(Class cls, Protocol* protocol);
// True when the class or an ancestor adopts the protocol or one that adopts it.
bool class_conformsToProtocol(Class cls, Protocol* protocol);
std::vector<Protocol*> class_copyProtocolList(Class cls);
// A zeroed, uninitialised instance (the device's alloc).
Ref<NSObject> class_createInstance(Class cls);

SEL method_getName(Method method);
const char* method_getTypeEncoding(Method method);
IMP method_getImplementation(Method method);

// The method an object answers for a selector: class methods for a class object.
Method objc_lookUpMethod(id object, SEL sel);
