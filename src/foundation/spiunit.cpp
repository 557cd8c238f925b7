#include "spiunit.h"

TSpiManager* SpiManager = nullptr;

TSpiManager::TSpiManager(const QString& folder) : Folder(folder) {}

TSpiManager::~TSpiManager() = default;
