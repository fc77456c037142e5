#pragma once

#include "ProductState.h"
#include "framework/Effect.h"

Effect<ProductState> buildProductEffect();

/// What the product home does with the service's payment address (outside QR mode): an in-app
/// address goes to the system browser too, with a toast; an address that is not http(s) or that
/// the system cannot open gives "支付链接唤起失败: <address>"; another jump type is only logged.
QCoro::Task<> openPaymentPage(const Env &env, QString jumpType, QString jumpTarget);
