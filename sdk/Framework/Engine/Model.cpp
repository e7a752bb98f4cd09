#include "Engine/Model.h"

#include "Engine/Properties.h"

Model::Model(Properties &props) : levelTag(0), manager(nullptr) { props.Get<std::string>("name", name); }

Model::~Model() {}
