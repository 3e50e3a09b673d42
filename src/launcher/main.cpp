#include <iostream>

#include "launcher/driver.hpp"

int main(int argc, char** argv) { return launcher::run(argc, argv, std::cout, std::cerr); }
