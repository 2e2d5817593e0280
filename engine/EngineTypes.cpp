/*
 * Pending private options are kept as a list in insertion order. Set overwrites the value of a key
 * that is already there, so each key appears once. AddTo copies every pair into a library
 * dictionary and stops at the first pair the library rejects.
 */
#include "engine/EngineTypes.h"

namespace vek {

void TPrivateOptions::Set(const std::string& key, const std::string& value)
{
    for (TPrivateOption& option : items_) {
        if (option.Key == key) {
            option.Value = value;
            return;
        }
    }
    items_.push_back({key, value});
}

std::string TPrivateOptions::Get(const std::string& key) const
{
    for (const TPrivateOption& option : items_) {
        if (option.Key == key) {
            return option.Value;
        }
    }
    return std::string();
}

bool TPrivateOptions::Has(const std::string& key) const
{
    for (const TPrivateOption& option : items_) {
        if (option.Key == key) {
            return true;
        }
    }
    return false;
}

int TPrivateOptions::AddTo(AVDictionary** dictionary) const
{
    for (const TPrivateOption& option : items_) {
        const int result = ff::av_dict_set(dictionary, option.Key.c_str(), option.Value.c_str(), 0);
        // Pairs copied before the failing one stay in the dictionary; the caller gets the
        // library's error code.
        if (result < 0) {
            return result;
        }
    }
    return 0;
}

} // namespace vek
