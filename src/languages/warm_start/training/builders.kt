// Training sample for the prediction caches: type-safe builders for markup,
// routes and configuration, state machines and validation, written for this
// purpose.
package org.example.builders

import kotlin.time.Duration
import kotlin.time.Duration.Companion.minutes
import kotlin.time.Duration.Companion.seconds

@DslMarker
annotation class MarkupDsl

@MarkupDsl
abstract class Tag(val name: String) {
  protected val children = mutableListOf<Tag>()
  protected val attributes = linkedMapOf<String, String>()

  protected fun <T : Tag> add(tag: T, init: T.() -> Unit): T {
    tag.init()
    children += tag
    return tag
  }

  operator fun String.unaryPlus() {
    children += TextNode(this)
  }

  fun attr(key: String, value: Any?) {
    if (value != null) attributes[key] = value.toString()
  }

  open fun render(out: StringBuilder, indent: String) {
    out.append(indent).append('<').append(name)
    for ((key, value) in attributes) out.append(' ').append(key).append("=\"").append(value.escaped()).append('"')
    if (children.isEmpty()) {
      out.append("/>\n")
      return
    }
    out.append(">\n")
    children.forEach { it.render(out, "$indent  ") }
    out.append(indent).append("</").append(name).append(">\n")
  }

  override fun toString(): String = StringBuilder().also { render(it, "") }.toString()
}

private fun String.escaped(): String = replace("&", "&amp;").replace("<", "&lt;").replace("\"", "&quot;")

class TextNode(private val text: String) : Tag("#text") {
  override fun render(out: StringBuilder, indent: String) {
    out.append(indent).append(text.escaped()).append('\n')
  }
}

class Html : Tag("html") {
  fun head(init: Head.() -> Unit) = add(Head(), init)

  fun body(init: Body.() -> Unit) = add(Body(), init)
}

class Head : Tag("head") {
  fun title(text: String) = add(Title()) { +text }
}

class Title : Tag("title")

abstract class BodyTag(name: String) : Tag(name) {
  fun p(classes: String? = null, init: P.() -> Unit) = add(P()) {
    attr("class", classes)
    init()
  }

  fun a(href: String, init: A.() -> Unit = {}) = add(A()) {
    attr("href", href)
    init()
  }

  fun ul(init: Ul.() -> Unit) = add(Ul(), init)

  fun div(id: String? = null, init: Div.() -> Unit) = add(Div()) {
    attr("id", id)
    init()
  }
}

class Body : BodyTag("body")

class P : BodyTag("p")

class A : BodyTag("a")

class Div : BodyTag("div")

class Ul : BodyTag("ul") {
  fun li(init: Li.() -> Unit) = add(Li(), init)
}

class Li : BodyTag("li")

fun html(init: Html.() -> Unit): Html = Html().apply(init)

fun page(title: String, items: List<Pair<String, String>>) = html {
  head { title(title) }
  body {
    div(id = "main") {
      p(classes = "lead") { +"${items.size} links" }
      ul {
        for ((text, href) in items) {
          li { a(href) { +text } }
        }
      }
    }
  }
}

enum class Method {
  GET,
  POST,
  PUT,
  DELETE
}

data class Call(val method: Method, val path: String, val params: Map<String, String> = emptyMap(), val body: String? = null)

data class Reply(val status: Int, val body: String, val headers: Map<String, String> = emptyMap())

typealias Handler = suspend Call.(params: Map<String, String>) -> Reply

class Router private constructor(private val routes: List<Route>) {
  private data class Route(val method: Method, val segments: List<String>, val handler: Handler)

  class Builder {
    private val routes = mutableListOf<Route>()
    private var prefix = ""

    fun get(path: String, handler: Handler) = route(Method.GET, path, handler)

    fun post(path: String, handler: Handler) = route(Method.POST, path, handler)

    fun route(method: Method, path: String, handler: Handler) {
      routes += Route(method, "$prefix/$path".split('/').filter(String::isNotEmpty), handler)
    }

    fun group(path: String, body: Builder.() -> Unit) {
      val saved = prefix
      prefix = "$prefix/${path.trim('/')}"
      try {
        body()
      } finally {
        prefix = saved
      }
    }

    fun build() = Router(routes.toList())
  }

  suspend fun handle(call: Call): Reply {
    val parts = call.path.split('/').filter(String::isNotEmpty)
    for (route in routes) {
      if (route.method != call.method || route.segments.size != parts.size) continue
      val params = mutableMapOf<String, String>()
      val matches =
          route.segments.zip(parts).all { (pattern, part) ->
            when {
              pattern.startsWith('{') && pattern.endsWith('}') -> {
                params[pattern.substring(1, pattern.length - 1)] = part
                true
              }
              else -> pattern == part
            }
          }
      if (matches) return route.handler(call, params)
    }
    return Reply(404, "No route for ${call.method} ${call.path}")
  }

  companion object {
    operator fun invoke(body: Builder.() -> Unit): Router = Builder().apply(body).build()
  }
}

val api = Router {
  get("health") { Reply(200, "ok") }
  group("users") {
    get("{id}") { params -> Reply(200, "user ${params["id"]}") }
    post("") { _ ->
      if (body.isNullOrBlank()) Reply(400, "missing body") else Reply(201, body!!, mapOf("Location" to "/users/1"))
    }
    group("{id}/posts") { get("{post}") { p -> Reply(200, "post ${p.getValue("post")} of ${p.getValue("id")}") } }
  }
}

class ServerConfig private constructor(
    val host: String,
    val port: Int,
    val idleTimeout: Duration,
    val tls: Tls?,
    val limits: Limits,
) {
  data class Tls(val certificate: String, val key: String, val protocols: List<String>)

  data class Limits(var maxBodyBytes: Long = 1L shl 20, var maxConnections: Int = 512, var requestTimeout: Duration = 30.seconds)

  class Builder {
    var host = "0.0.0.0"
    var port = 8080
    var idleTimeout = 5.minutes
    private var tls: Tls? = null
    private val limits = Limits()

    fun tls(certificate: String, key: String, vararg protocols: String = arrayOf("TLSv1.3")) {
      tls = Tls(certificate, key, protocols.toList())
    }

    fun limits(body: Limits.() -> Unit) {
      limits.body()
    }

    fun build(): ServerConfig {
      require(port in 1..65535) { "port out of range: $port" }
      require(limits.maxConnections > 0) { "maxConnections must be positive" }
      return ServerConfig(host, port, idleTimeout, tls, limits.copy())
    }
  }
}

fun server(body: ServerConfig.Builder.() -> Unit): ServerConfig = ServerConfig.Builder().apply(body).build()

val production = server {
  host = "example.org"
  port = 443
  tls("/etc/tls/cert.pem", "/etc/tls/key.pem", "TLSv1.2", "TLSv1.3")
  limits {
    maxBodyBytes = 8L * 1024 * 1024
    requestTimeout = 10.seconds
  }
}

enum class Phase {
  IDLE {
    override fun next(event: Trigger) = if (event == Trigger.START) RUNNING else this
  },
  RUNNING {
    override fun next(event: Trigger) =
        when (event) {
          Trigger.PAUSE -> PAUSED
          Trigger.STOP, Trigger.FAIL -> if (event == Trigger.FAIL) FAILED else IDLE
          else -> this
        }
  },
  PAUSED {
    override fun next(event: Trigger) =
        when (event) {
          Trigger.START -> RUNNING
          Trigger.STOP -> IDLE
          else -> this
        }
  },
  FAILED {
    override fun next(event: Trigger) = if (event == Trigger.RESET) IDLE else this

    override val isTerminal = true
  };

  abstract fun next(event: Trigger): Phase

  open val isTerminal: Boolean = false
}

enum class Trigger {
  START,
  PAUSE,
  STOP,
  FAIL,
  RESET
}

class Machine(initial: Phase = Phase.IDLE, private val onTransition: (from: Phase, to: Phase, via: Trigger) -> Unit = { _, _, _ -> }) {
  var phase = initial
    private set
  private val history = mutableListOf(initial)

  fun fire(vararg triggers: Trigger): Phase {
    for (trigger in triggers) {
      val next = phase.next(trigger)
      if (next !== phase) {
        onTransition(phase, next, trigger)
        history += next
        phase = next
      }
    }
    return phase
  }

  fun visited(p: Phase) = p in history
}

class ValidationResult private constructor(val errors: List<String>) {
  val isValid get() = errors.isEmpty()

  companion object {
    val OK = ValidationResult(emptyList())

    fun of(errors: List<String>) = if (errors.isEmpty()) OK else ValidationResult(errors)
  }
}

class Validator<T> private constructor(private val rules: List<Pair<String, (T) -> Boolean>>) {
  fun validate(value: T): ValidationResult = ValidationResult.of(rules.filterNot { (_, rule) -> rule(value) }.map { it.first })

  class Builder<T> {
    private val rules = mutableListOf<Pair<String, (T) -> Boolean>>()

    fun rule(message: String, check: (T) -> Boolean) {
      rules += message to check
    }

    fun <P> field(name: String, get: (T) -> P, body: FieldRules<P>.() -> Unit) {
      FieldRules<P>(name).apply(body).rules.forEach { (message, check) -> rule(message) { check(get(it)) } }
    }

    fun build() = Validator(rules.toList())
  }

  class FieldRules<P>(private val name: String) {
    internal val rules = mutableListOf<Pair<String, (P) -> Boolean>>()

    fun notNull() {
      rules += "$name is required" to { it != null }
    }

    fun check(message: String, test: (P) -> Boolean) {
      rules += "$name $message" to test
    }
  }
}

fun <T> validator(body: Validator.Builder<T>.() -> Unit): Validator<T> = Validator.Builder<T>().apply(body).build()

data class SignUp(val email: String?, val password: String, val age: Int)

val signUpValidator = validator<SignUp> {
  field("email", SignUp::email) {
    notNull()
    check("must contain @") { it?.contains('@') == true }
  }
  field("password", { it.password }) { check("must be at least 8 characters") { it.length >= 8 } }
  rule("applicants must be adults") { it.age >= 18 }
}
