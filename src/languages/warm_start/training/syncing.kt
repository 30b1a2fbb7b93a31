// Training sample for the prediction caches: coroutine-style services,
// builders with receivers, retry and caching helpers, written for this
// purpose.
package org.example.syncing

import kotlinx.coroutines.CancellationException
import kotlinx.coroutines.CoroutineDispatcher
import kotlinx.coroutines.CoroutineScope
import kotlinx.coroutines.Deferred
import kotlinx.coroutines.Dispatchers
import kotlinx.coroutines.SupervisorJob
import kotlinx.coroutines.async
import kotlinx.coroutines.awaitAll
import kotlinx.coroutines.channels.Channel
import kotlinx.coroutines.coroutineScope
import kotlinx.coroutines.delay
import kotlinx.coroutines.flow.Flow
import kotlinx.coroutines.flow.MutableSharedFlow
import kotlinx.coroutines.flow.asSharedFlow
import kotlinx.coroutines.flow.catch
import kotlinx.coroutines.flow.filter
import kotlinx.coroutines.flow.flow
import kotlinx.coroutines.flow.map
import kotlinx.coroutines.launch
import kotlinx.coroutines.sync.Mutex
import kotlinx.coroutines.sync.withLock
import kotlinx.coroutines.withContext
import kotlinx.coroutines.withTimeoutOrNull
import java.io.IOException
import java.net.URI
import kotlin.coroutines.CoroutineContext
import kotlin.time.Duration
import kotlin.time.Duration.Companion.milliseconds
import kotlin.time.Duration.Companion.seconds

@DslMarker
annotation class RequestDsl

/** One HTTP-like request, built with [request]. */
class Request internal constructor(
    val method: Method,
    val uri: URI,
    val headers: Map<String, List<String>>,
    val body: ByteArray?,
    val timeout: Duration,
) {
    enum class Method(val hasBody: Boolean) { GET(false), POST(true), PUT(true), DELETE(false) }

    override fun toString(): String = "$method $uri (${headers.size} headers, ${body?.size ?: 0} bytes)"
}

@RequestDsl
class RequestBuilder(private val base: URI) {
    var method = Request.Method.GET
    var path: String = "/"
    var timeout: Duration = 10.seconds
    private val headers = linkedMapOf<String, MutableList<String>>()
    private var body: ByteArray? = null

    fun header(name: String, value: String) {
        headers.getOrPut(name.lowercase()) { mutableListOf() } += value
    }

    fun headers(block: HeaderScope.() -> Unit) {
        HeaderScope().apply(block).pairs.forEach { (k, v) -> header(k, v) }
    }

    fun json(text: String) {
        header("Content-Type", "application/json; charset=utf-8")
        body = text.encodeToByteArray()
    }

    @RequestDsl
    class HeaderScope {
        internal val pairs = mutableListOf<Pair<String, String>>()
        infix fun String.to(value: String) {
            pairs += Pair(this, value)
        }
    }

    internal fun build(): Request {
        require(body == null || method.hasBody) { "$method cannot carry a body" }
        return Request(method, base.resolve(path), headers.mapValues { it.value.toList() }, body, timeout)
    }
}

fun request(base: URI, block: RequestBuilder.() -> Unit): Request = RequestBuilder(base).apply(block).build()

data class Response(val status: Int, val headers: Map<String, List<String>> = emptyMap(), val body: String = "") {
    val isSuccessful get() = status in 200..299
    val retryable: Boolean
        get() = when (status) {
            408, 429 -> true
            in 500..599 -> status != 501
            else -> false
        }
}

fun interface Transport {
    suspend fun send(request: Request): Response
}

sealed interface Outcome<out T> {
    data class Ok<T>(val value: T) : Outcome<T>
    data class Failed(val cause: Throwable, val attempts: Int) : Outcome<Nothing>
    object TimedOut : Outcome<Nothing>
}

inline fun <T, R> Outcome<T>.map(transform: (T) -> R): Outcome<R> = when (this) {
    is Outcome.Ok -> Outcome.Ok(transform(value))
    is Outcome.Failed -> this
    Outcome.TimedOut -> Outcome.TimedOut
}

fun <T> Outcome<T>.getOrNull(): T? = (this as? Outcome.Ok)?.value

fun <T> Outcome<T>.getOrElse(fallback: (Outcome<T>) -> T): T = when (this) {
    is Outcome.Ok -> value
    else -> fallback(this)
}

/**
 * Retries [block] with exponential back-off while it throws an exception
 * [shouldRetry] accepts; cancellation is always passed through.
 */
suspend fun <T> retrying(
    times: Int = 3,
    initialDelay: Duration = 200.milliseconds,
    factor: Double = 2.0,
    shouldRetry: (Throwable) -> Boolean = { it is IOException },
    block: suspend (attempt: Int) -> T,
): Outcome<T> {
    var wait = initialDelay
    var attempt = 0
    while (true) {
        attempt++
        try {
            return Outcome.Ok(block(attempt))
        } catch (e: CancellationException) {
            throw e
        } catch (e: Exception) {
            if (attempt >= times || !shouldRetry(e)) return Outcome.Failed(e, attempt)
        }
        delay(wait)
        wait = (wait * factor).coerceAtMost(30.seconds)
    }
}

class Client(
    private val transport: Transport,
    private val base: URI,
    private val dispatcher: CoroutineDispatcher = Dispatchers.IO,
) {
    private val tokenLock = Mutex()
    private var token: String? = null

    suspend fun get(path: String): Outcome<Response> = call { this.path = path }

    suspend fun post(path: String, payload: String) = call {
        method = Request.Method.POST
        this.path = path
        json(payload)
    }

    private suspend fun call(configure: RequestBuilder.() -> Unit): Outcome<Response> =
        withContext(dispatcher) {
            val auth = bearer()
            val req = request(base) {
                configure()
                headers {
                    "Authorization" to "Bearer $auth"
                    "Accept" to "application/json"
                }
            }
            val result = withTimeoutOrNull(req.timeout) {
                retrying(shouldRetry = { it is IOException || (it as? HttpError)?.response?.retryable == true }) {
                    val response = transport.send(req)
                    if (!response.isSuccessful) throw HttpError(response)
                    response
                }
            }
            result ?: Outcome.TimedOut
        }

    private suspend fun bearer(): String = tokenLock.withLock {
        token ?: refreshToken().also { token = it }
    }

    private suspend fun refreshToken(): String {
        val response = transport.send(request(base) { path = "/auth/token"; method = Request.Method.POST })
        return response.body.takeIf { response.isSuccessful && it.isNotBlank() }
            ?: throw HttpError(response, "token refresh failed")
    }

    suspend fun invalidate() = tokenLock.withLock { token = null }
}

class HttpError(val response: Response, message: String = "HTTP ${response.status}") : IOException(message)

/** Keeps values for a while; loads each missing key once even under concurrent use. */
class ExpiringCache<K : Any, V : Any>(
    private val ttl: Duration,
    private val clock: () -> Long = System::currentTimeMillis,
    private val loader: suspend (K) -> V,
) {
    private data class Slot<V>(val value: V, val loadedAt: Long)

    private val mutex = Mutex()
    private val slots = HashMap<K, Slot<V>>()
    private val inFlight = HashMap<K, Deferred<V>>()

    suspend fun get(key: K): V = coroutineScope {
        val deferred = mutex.withLock {
            slots[key]?.takeIf { clock() - it.loadedAt < ttl.inWholeMilliseconds }?.let { return@coroutineScope it.value }
            inFlight.getOrPut(key) { async { loader(key) } }
        }
        try {
            val value = deferred.await()
            mutex.withLock { slots[key] = Slot(value, clock()) }
            value
        } finally {
            mutex.withLock { inFlight.remove(key) }
        }
    }

    suspend fun getAll(keys: Collection<K>): Map<K, V> = coroutineScope {
        keys.distinct().map { key -> async { key to get(key) } }.awaitAll().toMap()
    }

    suspend fun evict(predicate: (K, V) -> Boolean = { _, _ -> true }): Int = mutex.withLock {
        val doomed = slots.filter { (k, slot) -> predicate(k, slot.value) }.keys
        doomed.forEach(slots::remove)
        doomed.size
    }
}

sealed class SyncEvent {
    data class Started(val items: Int) : SyncEvent()
    data class Progress(val done: Int, val total: Int) : SyncEvent() {
        val percent: Int get() = if (total == 0) 100 else done * 100 / total
    }
    data class Finished(val uploaded: Int, val failed: List<String>) : SyncEvent()
    data class Crashed(val error: Throwable) : SyncEvent()
}

class SyncService(
    private val client: Client,
    parentContext: CoroutineContext = Dispatchers.Default,
) : CoroutineScope {
    override val coroutineContext: CoroutineContext = parentContext + SupervisorJob()

    private val _events = MutableSharedFlow<SyncEvent>(extraBufferCapacity = 64)
    val events = _events.asSharedFlow()

    private val queue = Channel<String>(capacity = Channel.UNLIMITED)

    val progress: Flow<Int> = events
        .filter { it is SyncEvent.Progress }
        .map { (it as SyncEvent.Progress).percent }

    fun enqueue(vararg ids: String) {
        ids.forEach { queue.trySend(it) }
    }

    fun start(batchSize: Int = 20) = launch {
        val failed = mutableListOf<String>()
        var uploaded = 0
        try {
            while (true) {
                val batch = buildList {
                    add(queue.receive())
                    while (size < batchSize) add(queue.tryReceive().getOrNull() ?: break)
                }
                _events.emit(SyncEvent.Started(batch.size))
                batch.forEachIndexed { i, id ->
                    when (val outcome = client.post("/items/$id/sync", """{"id":"$id"}""")) {
                        is Outcome.Ok -> uploaded++
                        is Outcome.Failed -> failed += "$id: ${outcome.cause.message ?: outcome.cause::class.simpleName}"
                        Outcome.TimedOut -> failed += "$id: timed out"
                    }
                    _events.emit(SyncEvent.Progress(i + 1, batch.size))
                }
                _events.emit(SyncEvent.Finished(uploaded, failed.toList()))
            }
        } catch (e: CancellationException) {
            throw e
        } catch (t: Throwable) {
            _events.emit(SyncEvent.Crashed(t))
        }
    }
}

fun ticker(period: Duration, limit: Int = Int.MAX_VALUE): Flow<Int> = flow {
    var n = 0
    while (n < limit) {
        emit(n++)
        delay(period)
    }
}.catch { e -> if (e !is IllegalStateException) throw e }

fun String.toUriOrNull(): URI? = try {
    URI(this).takeIf { it.isAbsolute }
} catch (_: Exception) {
    null
}

private val String.isQuoted: Boolean
    get() = length >= 2 && first() == '"' && last() == '"'

fun String.unquote(): String = if (isQuoted) substring(1, length - 1) else this

fun parseHeaderLine(line: String): Pair<String, String>? {
    val colon = line.indexOf(':').takeIf { it > 0 } ?: return null
    val (name, value) = line.substring(0, colon).trim() to line.substring(colon + 1).trim()
    return if (name.any { it.isWhitespace() }) null else name.lowercase() to value.unquote()
}

fun summarize(events: List<SyncEvent>): String {
    val finished = events.filterIsInstance<SyncEvent.Finished>().lastOrNull()
    val crashes = events.count { it is SyncEvent.Crashed }
    return """
        |runs:     ${events.count { it is SyncEvent.Started }}
        |uploaded: ${finished?.uploaded ?: 0}
        |failed:   ${finished?.failed?.size ?: 0}${if (crashes > 0) " ($crashes crashed)" else ""}
    """.trimMargin()
}

inline fun <reified T : SyncEvent> List<SyncEvent>.latest(): T? = asReversed().firstNotNullOfOrNull { it as? T }

fun backoffSchedule(attempts: Int, base: Long = 100L): LongArray {
    val out = LongArray(attempts)
    var value = base
    for (i in out.indices) {
        out[i] = value
        value = (value shl 1).coerceAtMost(60_000L)
    }
    return out
}

suspend fun main() {
    val transport = Transport { req ->
        when {
            req.uri.path.endsWith("/auth/token") -> Response(200, body = "t0k3n")
            req.method == Request.Method.POST -> Response(if (req.uri.path.contains("bad")) 503 else 204)
            else -> Response(404)
        }
    }
    val client = Client(transport, URI("https://sync.example.org/api/"))
    val service = SyncService(client)
    val job = service.start(batchSize = 5)
    service.enqueue("a1", "b2", "bad3")
    delay(1.seconds)
    job.cancel()
    println(backoffSchedule(4).joinToString(prefix = "[", postfix = "]"))
}
