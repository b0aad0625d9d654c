#pragma once
// Opens the declaration of a host's automation class: an IDispatch object that answers through
// its member table. The class body follows, starting in its public part:
//
//     OFFICE_OBJECT(CommentObject)
//         CommentObject(SheetHandle h, size_t index);
//     private:
//         ...
//     };

#include <span>

#include "platform/com/Dispatch.h"

#define OFFICE_OBJECT(Name)                                                                        \
    class Name : public com::DispatchObject<Name, com::IDispatch> {                                \
    public:                                                                                        \
        static std::span<const com::DispatchMember<Name>> Members();
