#pragma once
#include <cstdio>
#include <string>

#include "Engine/UtilMap.h"
#include "Util/Log.h"

// What a factory yields for a class name that is not registered.
template <class Name, class Product, class Arg>
class DefaultFactoryError {
public:
    Product OnUnknownType(const Name &) const {
        LogPrintf("FACTORY ERROR:\tUnknown name during Instance\n");
        return Product();
    }
};

// Creator functions by class name (kept as the name's hash).
template <class Name, class Product, class Arg,
          template <class, class, class> class ErrorPolicy = DefaultFactoryError,
          class Creator = Product (*)(Arg &)>
class Factory : public ErrorPolicy<Name, Product, Arg> {
public:
    Factory() {}
    virtual ~Factory() {}

    // False, keeping the first creator, when name is already registered.
    bool Register(const Name &name, Creator creator) {
        typename CreatorMap::iterator where;
        if (creators.Find(Hash(name), where)) {
            LogPrintf("FACTORY ERROR:\tre-registered name\n");
            return false;
        }
        creators.Set(name, creator);
        return true;
    }

    // The creator's product, or what the error policy yields for an unknown name.
    Product Instance(const Name &name, Arg &args) {
        typename CreatorMap::iterator where;
        if (creators.Find(Hash(name), where)) return (where->second)(args);
        return this->OnUnknownType(name);
    }

    typedef UtilMap<Name, Creator> CreatorMap;
    CreatorMap creators;
};
