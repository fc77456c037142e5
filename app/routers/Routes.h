#pragma once

struct ScaffoldHooks;
class Router;

/// The route table of the program.
namespace Routes {
/// Registers every page and route, and the not-found page.
void configureRoutes(Router &router);
/// The actions the scaffold sends to the pages of its tabs, by the pages that are wired now.
ScaffoldHooks scaffoldHooks();
} // namespace Routes
