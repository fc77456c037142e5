#pragma once

#include "ProductState.h"
#include "framework/Reducer.h"

Reducer<ProductState> buildProductReducer();

/// The reducers as functions, for the tests.
namespace ProductReducers {
ProductState selectTab(const ProductState &s, const int &index);
ProductState selectProduct(const ProductState &s, const int &index);
ProductState selectPayment(const ProductState &s, const int &index);
ProductState sessionChanged(const ProductState &s, const SessionData &session);
} // namespace ProductReducers
